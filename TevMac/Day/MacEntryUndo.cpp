#include "TevMac/Day/MacEntryUndo.h"

#include "TevMac/Day/EntryLines.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tev {

namespace {

std::optional<QString> entryUndoText(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field))
        return text->toPlainText();
    return std::nullopt;
}

bool entryUndoAvailable(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->isUndoAvailable();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field))
        return text->document()->isUndoAvailable();
    return false;
}

// Puts the text in without history: both editors forget their typing on a programmatic set.
void entryUndoWrite(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(field)) {
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::End);
    }
}

class EntryUndoPassThrough : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
                && !entryUndoAvailable(static_cast<QWidget*>(watched))) {
                // Not taken here: the window's shortcut answers.
                key->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace MacEntryUndo {

bool replaceEntryText(QWidget* field, const QString& old, const QString& replacement,
                      const std::function<void()>& refreshUndoTitles)
{
    const std::optional<QString> shown = entryUndoText(field);
    const QStringList entries = splitEntryLines(old);
    if (!shown || entries.isEmpty() || splitEntryLines(*shown) != entries)
        return false;
    entryUndoWrite(field, replacement);
    if (refreshUndoTitles)
        refreshUndoTitles();
    return true;
}

bool clearTextView(QWidget* field, const QString& text, const std::function<void()>& refreshUndoTitles)
{
    const std::optional<QString> shown = entryUndoText(field);
    if (!shown || *shown != text)
        return false;
    entryUndoWrite(field, QString());
    if (refreshUndoTitles)
        refreshUndoTitles();
    return true;
}

void letUndoThrough(QWidget* field)
{
    field->installEventFilter(new EntryUndoPassThrough(field));
}

} // namespace MacEntryUndo
} // namespace tev
