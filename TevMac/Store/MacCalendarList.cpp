#include "TevMac/Store/MacCalendarList.h"

#include "Platform/Foundation/TextFolding.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/CalendarPreferences.h"
#include "TevMac/Store/EventKitManager.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace tev {

namespace {

MacCalendarList* g_sharedList = nullptr;

bool titleThenIdBefore(const QString& firstTitle, const QString& firstId, const QString& secondTitle,
                       const QString& secondId)
{
    const int order = localizedStandardCompare(firstTitle, secondTitle);
    if (order != 0)
        return order < 0;
    return firstId < secondId;
}

} // namespace

MacCalendarChoice MacCalendarChoice::of(const CalendarInfo& calendar)
{
    MacCalendarChoice choice;
    choice.id = calendar.id;
    choice.title = calendar.title;
    if (QColor::isValidColorName(calendar.color))
        choice.color = QColor::fromString(calendar.color);
    choice.sourceId = calendar.accountId;
    choice.sourceTitle = calendar.account;
    choice.takesNewEvents = calendar.allowsModifications;
    return choice;
}

bool MacCalendarChoiceRule::comesBefore(const MacCalendarChoice& first, const MacCalendarChoice& second)
{
    return titleThenIdBefore(first.title, first.id, second.title, second.id);
}

bool MacCalendarChoiceRule::comesBefore(const Group& first, const Group& second)
{
    return titleThenIdBefore(first.title, first.id, second.title, second.id);
}

std::vector<MacCalendarChoiceRule::Group> MacCalendarChoiceRule::groups(const std::vector<MacCalendarChoice>& calendars)
{
    std::vector<Group> out;
    std::map<QString, size_t> indexOf;
    for (const MacCalendarChoice& calendar : calendars) {
        const auto [it, added] = indexOf.try_emplace(calendar.sourceId, out.size());
        if (added)
            out.push_back(Group{calendar.sourceId, calendar.sourceTitle, {}});
        out[it->second].calendars.push_back(calendar);
    }
    for (Group& group : out)
        std::sort(group.calendars.begin(), group.calendars.end(),
                  [](const MacCalendarChoice& a, const MacCalendarChoice& b) { return comesBefore(a, b); });
    std::sort(out.begin(), out.end(), [](const Group& a, const Group& b) { return comesBefore(a, b); });
    return out;
}

MacCalendarList::MacCalendarList(EventKitManager& door, UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_door(door), m_defaults(defaults)
{
}

const MacCalendarList& MacCalendarList::readOnce() const
{
    if (!m_read)
        const_cast<MacCalendarList*>(this)->read(false);
    return *this;
}

MacCalendarList::~MacCalendarList()
{
    if (g_sharedList == this)
        g_sharedList = nullptr;
}

MacCalendarList* MacCalendarList::shared() { return g_sharedList; }

void MacCalendarList::setShared(MacCalendarList* list) { g_sharedList = list; }

std::vector<MacCalendarChoice> MacCalendarList::writable() const
{
    std::vector<MacCalendarChoice> out;
    readOnce();
    std::copy_if(m_calendars.begin(), m_calendars.end(), std::back_inserter(out),
                 [](const MacCalendarChoice& c) { return c.takesNewEvents; });
    return out;
}

std::optional<QString> MacCalendarList::homeAmong(const std::vector<MacCalendarChoice>& calendars) const
{
    const auto firstWritable = std::find_if(calendars.begin(), calendars.end(),
                                            [](const MacCalendarChoice& c) { return c.takesNewEvents; });
    if (firstWritable == calendars.end())
        return std::nullopt;
    if (const auto chosen = m_door.defaultCalendar()) {
        const bool listed = std::any_of(calendars.begin(), calendars.end(), [&](const MacCalendarChoice& c) {
            return c.takesNewEvents && c.id == chosen->id;
        });
        if (listed)
            return chosen->id;
    }
    return firstWritable->id;
}

void MacCalendarList::reload()
{
    read(true);
}

void MacCalendarList::read(bool tell)
{
    m_read = true;
    std::vector<MacCalendarChoice> calendars;
    for (const CalendarInfo& info : m_door.eventCalendars())
        calendars.push_back(MacCalendarChoice::of(info));
    // Stored ids of calendars that are gone stay stored; they are only left out here.
    const QStringList stored = m_defaults.stringArray(QString::fromLatin1(CalendarPreferenceKeys::hiddenCalendarIds))
                                   .value_or(QStringList());
    QSet<QString> hidden;
    for (const MacCalendarChoice& calendar : calendars)
        if (stored.contains(calendar.id))
            hidden.insert(calendar.id);
    const std::optional<QString> home = homeAmong(calendars);

    if (!tell) {
        m_calendars = std::move(calendars);
        m_hidden = std::move(hidden);
        m_home = home;
        return;
    }
    if (calendars != m_calendars) {
        m_calendars = std::move(calendars);
        emit calendarsChanged();
    }
    if (hidden != m_hidden) {
        m_hidden = std::move(hidden);
        emit hiddenChanged();
    }
    setHome(home);
}

void MacCalendarList::refreshHome() { setHome(homeAmong(calendars())); }

void MacCalendarList::setHome(const std::optional<QString>& home)
{
    readOnce();
    if (home == m_home)
        return;
    m_home = home;
    emit homeChanged();
}

void MacCalendarList::setVisible(bool visible, const QString& id)
{
    readOnce();
    m_door.setCalendar(id, visible);
    if (visible)
        m_hidden.remove(id);
    else
        m_hidden.insert(id);
    emit hiddenChanged();
}

} // namespace tev
