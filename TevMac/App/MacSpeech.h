#pragma once

#include <QObject>
#include <QString>

class QTextToSpeech;

namespace tev {

// The Edit menu's speech: the system's text-to-speech engine (speech-dispatcher's, when it is
// installed), made on first use. Without an engine nothing speaks and the items stay disabled.
class MacSpeech final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The application's one voice.
    static MacSpeech& shared();

    // An engine is installed and ready (or speaking).
    bool isAvailable();
    void speak(const QString& text);
    void stop();

private:
    QTextToSpeech* engine();
    QTextToSpeech* m_engine = nullptr;
    bool m_looked = false;
};

} // namespace tev
