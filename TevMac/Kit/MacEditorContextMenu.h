#pragma once

#include <QList>
#include <QSet>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QTextEdit;

namespace tev {

class MacSpellingMarks;

// The names (`objectName()`) of the platform text menu's actions that no editor of ours
// keeps: font and colour panels, substitutions, layout orientation and writing direction.
const QSet<QString>& unwantedEditorMenuActions();

// Whether a menu item goes: its own action name or that of an item of its submenu (one
// level) is unwanted, names Writing Tools, or mentions autofill in any letter case.
bool isUnwantedEditorMenuItem(const QAction* action);

// Trims a text view's context menu in place and returns it: unwanted items go, separators
// are tidied (none first, last or doubled), and the host's items are placed right under
// Paste ("edit-paste"), fenced by a separator above and below, or at the end after a
// separator when there is no Paste. The menu takes the host's items as they are.
QMenu* pruneEditorContextMenu(QMenu* menu, const QList<QAction*>& hostItems);

// The platform menu of an editor: the view's standard context menu with a "Spelling and
// Grammar" submenu whose two checkable items toggle the application-wide switches through
// `marks` (null: the view checks nothing and the submenu is left out).
QMenu* macEditorPlatformMenu(QTextEdit* view, const QPoint& position, MacSpellingMarks* marks);

} // namespace tev
