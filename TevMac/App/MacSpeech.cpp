#include "TevMac/App/MacSpeech.h"

#include <QCoreApplication>
#include <QTextToSpeech>

namespace tev {

MacSpeech& MacSpeech::shared()
{
    static MacSpeech* speech = new MacSpeech(QCoreApplication::instance());
    return *speech;
}

QTextToSpeech* MacSpeech::engine()
{
    if (!m_looked) {
        m_looked = true;
        // Making a QTextToSpeech without any engine plugin only logs a warning; ask first.
        if (!QTextToSpeech::availableEngines().isEmpty())
            m_engine = new QTextToSpeech(this);
    }
    return m_engine;
}

bool MacSpeech::isAvailable()
{
    QTextToSpeech* e = engine();
    return e && e->state() != QTextToSpeech::Error;
}

void MacSpeech::speak(const QString& text)
{
    if (isAvailable() && !text.trimmed().isEmpty())
        m_engine->say(text);
}

void MacSpeech::stop()
{
    if (m_engine)
        m_engine->stop();
}

} // namespace tev
