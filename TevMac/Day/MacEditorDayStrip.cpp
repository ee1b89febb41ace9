#include "TevMac/Day/MacEditorDayStrip.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NumberFormatting.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"

#include <QBoxLayout>
#include <QKeyEvent>

namespace tev {

namespace MacEditorDayStripRule {

std::vector<Date> days(Date openDay, int count, const Calendar& calendar)
{
    std::vector<Date> list;
    const Date start = calendar.startOfDay(openDay);
    for (int i = 0; i < count; ++i)
        if (const std::optional<Date> day = calendar.date(CalendarComponent::day, i, start))
            list.push_back(*day);
    return list;
}

End end(Date picked, const std::vector<Date>& days, const Calendar& calendar)
{
    for (const Date day : days)
        if (calendar.isDate(day, picked))
            return End {};
    return End { calendar.startOfDay(picked) };
}

QString word(int position, Date day)
{
    if (position == 0)
        return ModelText::localized(QStringLiteral("Today"));
    if (position == 1)
        return ModelText::localized(QStringLiteral("Tmrw"));
    return capitalizingFirstLetter(localizedDateString(day, QStringLiteral("EEE")), Locale::current());
}

QString number(Date date, const Calendar& calendar)
{
    return formatInteger(calendar.component(CalendarComponent::day, date), Locale::current());
}

} // namespace MacEditorDayStripRule

MacEditorDayStrip::MacEditorDayStrip(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    // One stop in the tab order; a click on a tile picks without taking focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_options.label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4 - 2 * MacEditorDayStripTile::haloRoom); // the tiles' halo room makes up the rest
    for (int i = 0; i < 7; ++i) {
        auto* tile = new MacEditorDayStripTile(
            [this, i] {
                const std::vector<Date> list = days();
                if (i < int(list.size()) && m_options.onPick)
                    m_options.onPick(list[size_t(i)]);
            },
            this);
        m_tiles.push_back(tile);
        row->addWidget(tile);
    }
    m_last = new MacEditorDayStripTile([this] { openMonth(); }, this);
    row->addWidget(m_last);
    cursorToPicked();
    refresh();
}

std::vector<Date> MacEditorDayStrip::days() const
{
    return MacEditorDayStripRule::days(m_options.openDay, 7, m_options.calendar);
}

std::optional<int> MacEditorDayStrip::pickedIndex() const
{
    const std::vector<Date> list = days();
    for (size_t i = 0; i < list.size(); ++i)
        if (m_options.calendar.isDate(list[i], m_options.picked))
            return int(i);
    return std::nullopt;
}

MacEditorDayStripRule::End MacEditorDayStrip::end() const
{
    return MacEditorDayStripRule::end(m_options.picked, days(), m_options.calendar);
}

QString MacEditorDayStrip::fullDate(Date day) const
{
    const bool otherYear = m_options.calendar.component(CalendarComponent::year, day)
                           != m_options.calendar.component(CalendarComponent::year, m_options.openDay);
    DateFormatter formatter = DateFormatter::withTemplate(otherYear ? QStringLiteral("yEEEEMMMMd") : QStringLiteral("EEEEMMMMd"),
                                                          Locale::current(), TimeZone::current());
    formatter.setCalendar(m_options.calendar);
    return formatter.string(day);
}

void MacEditorDayStrip::setPicked(Date picked)
{
    if (picked == m_options.picked)
        return;
    m_options.picked = picked;
    // The cursor follows the picked day from a tile, the month or the host, focused or not.
    cursorToPicked();
    refresh();
}

void MacEditorDayStrip::setOpenDay(Date openDay)
{
    // The card passes the open day on every key: only a new one redraws the tiles.
    if (openDay == m_options.openDay)
        return;
    m_options.openDay = openDay;
    refresh();
}

void MacEditorDayStrip::cursorToPicked()
{
    m_cursor = pickedIndex().value_or(int(days().size()));
}

void MacEditorDayStrip::refresh()
{
    const std::vector<Date> list = days();
    const bool focused = hasFocus();
    const std::optional<int> pickedAt = pickedIndex();
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        MacEditorDayStripTile* tile = m_tiles[i];
        tile->setVisible(i < list.size());
        if (i >= list.size())
            continue;
        const Date day = list[i];
        MacEditorDayStripTile::Face face;
        face.word = MacEditorDayStripRule::word(int(i), day);
        face.figure = MacEditorDayStripTile::Number { MacEditorDayStripRule::number(day, m_options.calendar) };
        face.isPicked = pickedAt == int(i);
        face.isToday = i == 0;
        face.hasCursor = focused && m_cursor == int(i);
        face.help = face.spoken = fullDate(day);
        face.spokenValue = i == 0 ? ModelText::localized(QStringLiteral("Today")) : QString();
        tile->setFace(face);
    }
    const MacEditorDayStripRule::End endValue = end();
    MacEditorDayStripTile::Face last;
    if (endValue.day) {
        last.word = capitalizingFirstLetter(localizedDateString(*endValue.day, QStringLiteral("MMM")), Locale::current());
        last.figure = MacEditorDayStripTile::Number { MacEditorDayStripRule::number(*endValue.day, m_options.calendar) };
        last.isPicked = true;
        last.spokenValue = fullDate(*endValue.day);
    } else {
        last.word = ModelText::localized(QStringLiteral("More"));
        last.figure = MacEditorDayStripTile::Glyph { QStringLiteral("calendar") };
        last.rests = true;
    }
    last.hasCursor = focused && m_cursor == int(list.size());
    last.help = last.spoken = ModelText::localized(QStringLiteral("Pick another day"));
    m_last->setFace(last);
}

bool MacEditorDayStrip::moveCursor(int step)
{
    if (!hasFocus())
        return false;
    const std::vector<Date> list = days();
    const int count = int(list.size());
    m_cursor = std::clamp(m_cursor + step, 0, count);
    macAnnounce(this, m_cursor < count ? fullDate(list[size_t(m_cursor)])
                                       : ModelText::localized(QStringLiteral("Pick another day")));
    refresh();
    return true;
}

bool MacEditorDayStrip::choose()
{
    if (!hasFocus())
        return false;
    const std::vector<Date> list = days();
    if (m_cursor < int(list.size())) {
        if (m_options.onPick)
            m_options.onPick(list[size_t(m_cursor)]);
    } else {
        openMonth();
    }
    return true;
}

void MacEditorDayStrip::openMonth()
{
    setShowsMonth(true);
}

void MacEditorDayStrip::setShowsMonth(bool shows)
{
    if (shows == m_showsMonth)
        return;
    m_showsMonth = shows;
    if (shows && m_options.month && !m_popover) {
        // A popover above the last tile, its arrow on its bottom edge.
        auto* popover = new QWidget(this, Qt::Popup);
        popover->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(popover);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_options.month());
        popover->adjustSize();
        const QPoint anchor = m_last->mapToGlobal(QPoint(m_last->width() / 2, 0));
        popover->move(anchor.x() - popover->width() / 2, anchor.y() - popover->height());
        connect(popover, &QObject::destroyed, this, [this] { setShowsMonth(false); });
        m_popover = popover;
        popover->show();
    } else if (!shows && m_popover) {
        m_popover->close();
    }
    emit showsMonthChanged(shows);
}

void MacEditorDayStrip::keyPressEvent(QKeyEvent* event)
{
    const int count = int(days().size());
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Left: handled = moveCursor(-1); break;
    case Qt::Key_Right: handled = moveCursor(1); break;
    case Qt::Key_Home: handled = moveCursor(-count); break;
    case Qt::Key_End: handled = moveCursor(count); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key acts once.
        handled = event->isAutoRepeat() ? hasFocus() : choose();
        break;
    default: break;
    }
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void MacEditorDayStrip::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    cursorToPicked();
    refresh();
}

void MacEditorDayStrip::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    refresh();
}

} // namespace tev
