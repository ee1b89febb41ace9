#include "TevMac/Day/MacItemActions.h"

#include <QCoreApplication>

namespace tev {

namespace {
QString itemTr(const char* text)
{
    return QCoreApplication::translate("MacItemActions", text);
}

MacItemCommand itemCommand(const QString& title, const std::optional<QString>& custom, MacItemActions::Action action)
{
    return {custom.value_or(title), std::move(action)};
}

// A pair sharing one item: the second only when it alone is offered.
MacItemCommand itemPair(const char* first, const MacItemActions::Action& a, const char* second,
                        const MacItemActions::Action& b)
{
    if (b && !a)
        return {itemTr(second), b};
    return {itemTr(first), a};
}
} // namespace

std::vector<std::optional<MacItemCommand>> macItemCommands(const MacItemActions& a)
{
    std::vector<std::optional<MacItemCommand>> commands;
    commands.push_back(itemCommand(itemTr("Edit…"), a.editTitle, a.edit));
    commands.push_back(itemCommand(itemTr("Complete"), a.completeTitle, a.toggleComplete));
    commands.emplace_back();
    commands.push_back(itemCommand(itemTr("Move to Tomorrow"), a.moveToNextDayTitle, a.moveToTomorrow));
    commands.push_back(MacItemCommand{itemTr("Move to Another Day…"), a.moveToAnotherDay});
    commands.push_back(MacItemCommand{itemTr("Move Up"), a.moveUp});
    commands.push_back(MacItemCommand{itemTr("Move Down"), a.moveDown});
    commands.push_back(
        MacItemCommand{a.duplicate && a.duplicatesNote ? itemTr("Duplicate Note") : itemTr("Duplicate"), a.duplicate});
    commands.push_back(MacItemCommand{itemTr("Stop Repeating"), a.stopRepeating});
    commands.emplace_back();
    commands.push_back(MacItemCommand{itemTr("Open in New Window"), a.openInNewWindow});
    commands.push_back(itemPair("Pin Note", a.pin, "Unpin Note", a.unpin));
    commands.push_back(itemPair("Lock Note", a.lock, "Remove Lock", a.removeLock));
    commands.emplace_back();
    commands.push_back(itemPair("Archive", a.archive, "Unarchive", a.unarchive));
    commands.push_back(MacItemCommand{itemTr("Restore"), a.restore});
    commands.push_back(itemCommand(itemTr("Delete"), a.deleteTitle, a.deleteSelection));
    commands.push_back(MacItemCommand{itemTr("Delete Permanently…"), a.deletePermanently});
    return commands;
}

MacFocusedValues::MacFocusedValues(QWidget* window) : QObject(window)
{
    setObjectName(QStringLiteral("macFocusedValues"));
}

MacFocusedValues* MacFocusedValues::find(const QWidget* widget)
{
    const QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->findChild<MacFocusedValues*>(QStringLiteral("macFocusedValues"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

MacFocusedValues& MacFocusedValues::of(QWidget* window)
{
    QWidget* top = window ? window->window() : nullptr;
    Q_ASSERT(top);
    if (auto* existing = top->findChild<MacFocusedValues*>(QStringLiteral("macFocusedValues"), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new MacFocusedValues(top);
}

void MacPublishedItemActions::publish(QWidget* page, const std::function<std::optional<MacItemActions>()>& read)
{
    QWidget* top = page->window();
    if (!top || top == page || !page->isVisible())
        return;
    MacFocusedValues& values = MacFocusedValues::of(top);
    values.itemActions = read();
    values.publish();
    m_published = true;
}

void MacPublishedItemActions::withdraw(QWidget* page)
{
    if (!m_published || !page->window() || page->window() == page)
        return;
    MacFocusedValues& values = MacFocusedValues::of(page->window());
    values.itemActions.reset();
    values.publish();
    m_published = false;
}

} // namespace tev
