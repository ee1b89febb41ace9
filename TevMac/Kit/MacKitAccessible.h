#pragma once

#include <QAccessible>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace tev {

// The kit's one accessibility factory. A kit widget describes itself through
// macSetAccessible(): its role, and as its state changes its value, selected and checked
// states; assistive technology then reads the kit widget as that kind of control.
void macInstallKitAccessibility();

struct MacAccessibleDescription {
    QAccessible::Role role = QAccessible::NoRole;
    QString value;
    QString description;
    bool selected = false;
    bool checkable = false;
    bool checked = false;
    bool ignored = false; // hidden from assistive technology
    // An adjustable control: increase (+1) and decrease (−1) actions, and its number.
    std::function<void(int direction)> adjust;
    double currentValue = 0;
    double minimumValue = 0;
    double maximumValue = 0;

    static MacAccessibleDescription of(QAccessible::Role role, QString value = {})
    {
        MacAccessibleDescription d;
        d.role = role;
        d.value = std::move(value);
        return d;
    }
    static MacAccessibleDescription hidden()
    {
        MacAccessibleDescription d;
        d.ignored = true;
        return d;
    }
};

void macSetAccessible(QWidget* widget, const MacAccessibleDescription& description);
MacAccessibleDescription macAccessible(const QWidget* widget);
// Changes only the value (and tells assistive technology).
void macSetAccessibleValue(QWidget* widget, const QString& value);

// A completion toggle's texts: "Complete <title>" / "Not done" while open, "Mark <title> not
// done" / "Done" once done. The one source for every tile that completes an item.
struct MacCompletionToggleTexts {
    QString label;
    QString value;
};
MacCompletionToggleTexts macCompletionToggleTexts(const QString& title, bool done);
// Names `toggle` as a button with those texts.
void macCompletionToggleAccessibility(QWidget* toggle, const QString& title, bool done);
// Offers a row's menu as its named actions: `fillMenu` builds the menu afresh when the actions
// are read or one is done, as a right-click would; the enabled items (mnemonics dropped) are
// the action names, after the widget's press. Kept apart from the description, which rows set
// anew as they change. Unset: none.
void macSetAccessibleMenuActions(QWidget* widget, std::function<void(QMenu*)> fillMenu);
QStringList macAccessibleMenuActionNames(const QWidget* widget);
void macDoAccessibleMenuAction(QWidget* widget, const QString& name);
// The same over a menu filler a widget keeps itself: the press, then the menu's commands; and
// the command titled `name` run (none: nothing).
QStringList macMenuActionNames(const std::function<void(QMenu*)>& fillMenu);
void macDoMenuAction(const std::function<void(QMenu*)>& fillMenu, const QString& name);
// The enabled commands of a menu, submenus' under "Menu › Command", mnemonics dropped: a row's
// context menu read as its accessibility actions.
void macMenuCommands(const QMenu* menu, const QString& prefix, std::vector<std::pair<QString, QAction*>>& out);

} // namespace tev
