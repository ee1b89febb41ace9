#include "TevMac/Habits/MacHabitMonthGrid.h"

#include "Platform/Foundation/NumberFormatting.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tev {

// ---- Rules ----------------------------------------------------------------------------------

namespace MacHabitMonthCells {

MacHabitDayFlags flags(Date day, Date visibleMonth, const std::set<Date>& completedDays, Date openDay,
                       const std::optional<std::vector<int>>& scheduledWeekdays, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    const Date open = calendar.startOfDay(openDay);
    MacHabitDayFlags f;
    f.inMonth = calendar.isDate(start, visibleMonth, CalendarComponent::month);
    f.completed = completedDays.count(start) > 0;
    f.openDay = start == open;
    f.future = start > open;
    f.restDay = !f.future && !isScheduled(scheduledWeekdays, start, calendar);
    return f;
}

QString dayValue(bool isCompleted, bool isOpenDay)
{
    const QString state = ModelText::localized(isCompleted ? QStringLiteral("Done") : QStringLiteral("Not done"));
    return isOpenDay ? ModelText::format(QStringLiteral("Today, %@"), {state}) : state;
}

Fill fill(const MacHabitDayFlags& flags)
{
    if (flags.inMonth && flags.completed)
        return Fill::mark;
    return flags.openDay ? Fill::wash : Fill::none;
}

Ink ink(const MacHabitDayFlags& flags)
{
    if (flags.inMonth && flags.completed)
        return Ink::mark;
    return flags.restDay ? Ink::meta : Ink::plain;
}

} // namespace MacHabitMonthCells

// ---- Cells ----------------------------------------------------------------------------------

namespace {

void paintHabitDayFace(QPainter& painter, const QWidget* widget, const QRectF& rect, const QString& number,
                       const MacHabitDayFlags& flags)
{
    using namespace MacHabitMonthCells;
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const Fill f = fill(flags);
    if (f == Fill::mark)
        painter.fillPath(macRoundedRect(rect, 8), macColor(MacMarkStyle{}.resolve(env)));
    else if (f == Fill::wash)
        painter.fillPath(macRoundedRect(rect, 8), macColor(MacInkWashStyle{0.12}.resolve(env)));
    const Ink i = ink(flags);
    painter.setPen(macColor(i == Ink::mark ? MacOnMarkStyle{}.resolve(env)
                                           : i == Ink::meta ? ThemeInkMetaStyle{}.resolve(env) : ThemeInkStyle{}.resolve(env)));
    painter.setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12,
                                      f == Fill::none ? TevFontMemo::Weight::regular : TevFontMemo::Weight::semibold));
    painter.drawText(rect, Qt::AlignCenter, number);
}

// A day up to the open day: the face alone, one accessible element.
class MacHabitDayFace final : public QWidget {
public:
    MacHabitDayFace(QString number, MacHabitDayFlags flags, QWidget* parent)
        : QWidget(parent), m_number(std::move(number)), m_flags(flags)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintHabitDayFace(painter, this, QRectF(rect()), m_number, m_flags);
    }

private:
    QString m_number;
    MacHabitDayFlags m_flags;
};

// A day after the open day: a disabled plain button with the same face, dimmed by the kit's
// one disabled dim, never focused.
class MacHabitFutureDay final : public MacPlainButton {
public:
    MacHabitFutureDay(QString number, MacHabitDayFlags flags, QWidget* parent)
        : MacPlainButton(parent), m_number(std::move(number)), m_flags(flags)
    {
        setFocusPolicy(Qt::NoFocus);
        setEnabled(false);
    }
    QPainterPath hitShape() const override { return macRoundedRect(QRectF(rect()), 8); }

protected:
    void paintFace(QPainter& painter) override { paintHabitDayFace(painter, this, QRectF(rect()), m_number, m_flags); }

private:
    QString m_number;
    MacHabitDayFlags m_flags;
};

} // namespace

// ---- Grid -----------------------------------------------------------------------------------

MacHabitMonthGrid::MacHabitMonthGrid(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Table));
}

void MacHabitMonthGrid::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

void MacHabitMonthGrid::rebuild()
{
    for (QWidget* cell : m_cells)
        delete cell;
    m_cells.clear();
    const Calendar calendar = Calendar::current();
    m_openDay = currentOpenDay();
    m_firstWeekday = WeekStarts::firstWeekday(WeekStarts::current());
    m_slots = monthGridSlots(m_inputs.visibleMonth, m_firstWeekday, false, calendar);
    const Locale locale = Locale::current();
    for (const auto& slot : m_slots) {
        if (!slot) {
            m_cells.push_back(nullptr);
            continue;
        }
        const MacHabitDayFlags f = flagsOf(*slot);
        const QString number = formatInteger(calendar.component(CalendarComponent::day, *slot), locale);
        QWidget* cell = nullptr;
        auto description = MacAccessibleDescription::of(QAccessible::StaticText);
        if (f.future) {
            cell = new MacHabitFutureDay(number, f, this);
        } else {
            cell = new MacHabitDayFace(number, f, this);
            description.value = MacHabitMonthCells::dayValue(f.completed, f.openDay);
        }
        cell->setAccessibleName(macDayAccessibilityLabel(*slot, m_openDay, calendar));
        macSetAccessible(cell, description);
        cell->show();
        m_cells.push_back(cell);
    }
    place();
    updateGeometry();
    update();
}

MacHabitDayFlags MacHabitMonthGrid::flagsOf(Date day) const
{
    return MacHabitMonthCells::flags(day, m_inputs.visibleMonth, m_inputs.completedDays, m_openDay,
                                     m_inputs.scheduledWeekdays, Calendar::current());
}

QStringList MacHabitMonthGrid::weekdayLetters() const
{
    return weekdaysStartingAt(Calendar::current().veryShortStandaloneWeekdaySymbols(), m_firstWeekday);
}

QWidget* MacHabitMonthGrid::cellFor(Date day) const
{
    const Date start = Calendar::current().startOfDay(day);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] && *m_slots[i] == start)
            return m_cells[i];
    return nullptr;
}

std::vector<QWidget*> MacHabitMonthGrid::cells() const
{
    std::vector<QWidget*> out;
    for (QWidget* cell : m_cells)
        if (cell)
            out.push_back(cell);
    return out;
}

int MacHabitMonthGrid::heightForWidth(int) const
{
    const int rows = rowCount();
    return int(std::ceil(headerHeight + rows * (spacing + m_inputs.cellHeight)));
}

QSize MacHabitMonthGrid::sizeHint() const { return QSize(268, heightForWidth(268)); }

void MacHabitMonthGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MacHabitMonthGrid::place()
{
    const double cellWidth = (width() - 6 * spacing) / 7.0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i])
            continue;
        const int row = int(i / 7), column = int(i % 7);
        const QRectF frame(column * (cellWidth + spacing), headerHeight + spacing + row * (m_inputs.cellHeight + spacing),
                           cellWidth, m_inputs.cellHeight);
        m_cells[i]->setGeometry(frame.toRect());
    }
}

void MacHabitMonthGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(TevFontMemo::system(10.5, TevFontMemo::Weight::medium));
    painter.setPen(macResolve(this, ThemeInkMetaStyle{}));
    const double cellWidth = (width() - 6 * spacing) / 7.0;
    const QStringList letters = weekdayLetters();
    for (int i = 0; i < letters.size(); ++i)
        painter.drawText(QRectF(i * (cellWidth + spacing), 0, cellWidth, headerHeight), Qt::AlignCenter, letters[i]);
}

} // namespace tev
