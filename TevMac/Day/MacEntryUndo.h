#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tev {

// Empties or rewrites an entry field after its owner made items from it, so that its typing
// leaves nothing to undo: Edit > Undo then undoes the new item, not the letters. Typing lives
// in each field's own history, which a rewrite resets. Only the owner's own field is touched,
// and only while it still shows what the entries were made from, so another editor showing
// the same words keeps them.
namespace MacEntryUndo {

// `field` is a QLineEdit or QPlainTextEdit. Rewrites it when `old` holds at least one entry and
// the field holds the same entries; `refreshUndoTitles` then brings the Edit menu up to date.
// Answers whether it rewrote.
bool replaceEntryText(QWidget* field, const QString& old, const QString& replacement,
                      const std::function<void()>& refreshUndoTitles = {});
// Empties `field` when it shows exactly `text`.
bool clearTextView(QWidget* field, const QString& text, const std::function<void()>& refreshUndoTitles = {});
// Undo pressed in `field` while it has no typing to undo goes on to the window's Undo.
void letUndoThrough(QWidget* field);

} // namespace MacEntryUndo
} // namespace tev
