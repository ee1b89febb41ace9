#include "TevMac/Day/MacMonthGridAccessible.h"

#include "TevMac/Day/MacMonthGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace tev {

namespace {

class MonthGridAccessible;

// One day of a live grid. It holds no state of its own: everything is read from the grid.
class MonthDayAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MonthDayAccessible(MacMonthGrid* grid, Date day) : m_grid(grid), m_day(day) {}

    bool isValid() const override { return m_grid && m_grid->config().isLive; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!m_grid)
            return {};
        const MacMonthGrid::Config& config = m_grid->config();
        switch (t) {
        case QAccessible::Name:
            return macDayAccessibilityLabel(m_day, config.today, m_grid->calendar());
        case QAccessible::Value:
        case QAccessible::Description: {
            const Calendar& calendar = m_grid->calendar();
            const Date start = calendar.startOfDay(m_day);
            return monthDayAccessibilityValue(calendar.isDate(m_day, config.today), config.dottedDays.count(start) > 0,
                                              config.markedDays.count(start) > 0);
        }
        default:
            return {};
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_grid) {
            s.invalid = true;
            return s;
        }
        s.focusable = m_grid->focusPolicy() != Qt::NoFocus;
        s.focused = m_grid->hasFocus() && m_grid->keyboardCursorDay() == m_day;
        s.selectable = true;
        s.selected = m_grid->calendar().isDate(m_day, m_grid->config().selectedDay);
        s.invisible = !m_grid->isVisible();
        return s;
    }

    QRect rect() const override
    {
        if (!m_grid)
            return {};
        const QRect cell = m_grid->cellRect(m_day).toAlignedRect();
        return QRect(m_grid->mapToGlobal(cell.topLeft()), cell.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (m_grid && name == pressAction() && !m_grid->isOutOfRange(m_day))
            m_grid->selectDay(m_day);
    }

private:
    QPointer<MacMonthGrid> m_grid;
    Date m_day;
};

class MonthGridAccessible final : public QAccessibleWidget {
public:
    explicit MonthGridAccessible(MacMonthGrid* grid) : QAccessibleWidget(grid, QAccessible::Grouping) {}
    ~MonthGridAccessible() override { forget(); }

    int childCount() const override { return int(days().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<Date> shown = days();
        if (index < 0 || index >= int(shown.size()))
            return nullptr;
        return cell(shown[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<Date> shown = days();
        for (size_t i = 0; i < shown.size(); ++i)
            if (cell(shown[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto* grid = static_cast<const MacMonthGrid*>(widget());
        if (const auto day = grid->dayAt(grid->mapFromGlobal(QPointF(x, y))))
            return cell(*day);
        return nullptr;
    }

private:
    std::vector<Date> days() const
    {
        const auto* grid = static_cast<const MacMonthGrid*>(widget());
        std::vector<Date> out;
        if (!grid->config().isLive)
            return out;
        for (const auto& slot : grid->daySlots())
            if (slot)
                out.push_back(*slot);
        return out;
    }
    // Cells live as long as the grid's interface; a new month makes new ones.
    QAccessibleInterface* cell(Date day) const
    {
        if (const auto found = m_cells.find(day); found != m_cells.end())
            return QAccessible::accessibleInterface(found->second);
        auto* made = new MonthDayAccessible(static_cast<MacMonthGrid*>(widget()), day);
        m_cells[day] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    void forget()
    {
        for (const auto& [day, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable std::map<Date, QAccessible::Id> m_cells;
};

QAccessibleInterface* monthGridAccessibleFactory(const QString&, QObject* object)
{
    if (auto* grid = qobject_cast<MacMonthGrid*>(object))
        return new MonthGridAccessible(grid);
    return nullptr;
}

} // namespace

void macInstallMonthGridAccessibility()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(monthGridAccessibleFactory);
    }
}

} // namespace tev
