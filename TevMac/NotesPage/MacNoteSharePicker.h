#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QMenu;
class QWidget;

namespace tev {

// Shares a note's text: a menu at the anchor offering "Copy" (to the clipboard) and
// "Email…" (a mailto: link with the subject and the text). One picker at a time stays
// alive, in `current`, from when it is shown until a choice is made or it is dismissed.
class MacNoteSharePicker : public QObject {
    Q_OBJECT
public:
    MacNoteSharePicker(QString text, QString subject);
    ~MacNoteSharePicker() override;

    const QString& subject() const { return m_subject; }
    const QString& text() const { return m_text; }
    QMenu* menu() const { return m_menu; }

    // The picker being shown, if any.
    static MacNoteSharePicker* current();
    // Shows a new picker under `anchor`, replacing any earlier one; nothing when the anchor
    // is not in a shown window.
    static MacNoteSharePicker* present(const QString& text, const QString& subject, QWidget* anchor);

    // The mail link: subject and body encoded as query items.
    static QUrl emailURL(const QString& text, const QString& subject);
    // Opens a link (the desktop's handler by default; tests record).
    static void setLinkOpener(std::function<void(const QUrl&)> opener);

    void copy();
    void email();

private:
    void finished();
    QString m_text;
    QString m_subject;
    QMenu* m_menu = nullptr;
};

} // namespace tev
