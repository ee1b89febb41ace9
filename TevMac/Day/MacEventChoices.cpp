#include "TevMac/Day/MacEventChoices.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Models/ModelText.h"

#include <QVariant>
#include <cmath>
#include <limits>

namespace tev {

QString macEventRepeatTitle(MacEventRepeat repeat)
{
    switch (repeat) {
    case MacEventRepeat::never: return ModelText::localized(QStringLiteral("Never"));
    case MacEventRepeat::daily: return ModelText::localized(QStringLiteral("Every day"));
    case MacEventRepeat::weekly: return ModelText::localized(QStringLiteral("Every week"));
    case MacEventRepeat::biweekly: return ModelText::localized(QStringLiteral("Every 2 weeks"));
    case MacEventRepeat::monthly: return ModelText::localized(QStringLiteral("Every month"));
    case MacEventRepeat::yearly: return ModelText::localized(QStringLiteral("Every year"));
    case MacEventRepeat::custom: break;
    }
    return ModelText::localized(QStringLiteral("Custom"));
}

std::vector<MacEventRepeat> macEventRepeatMenu(MacEventRepeat current)
{
    std::vector<MacEventRepeat> menu { MacEventRepeat::never,   MacEventRepeat::daily,   MacEventRepeat::weekly,
                                       MacEventRepeat::biweekly, MacEventRepeat::monthly, MacEventRepeat::yearly };
    if (current == MacEventRepeat::custom)
        menu.push_back(MacEventRepeat::custom);
    return menu;
}

const std::vector<MacEventAlert>& MacEventAlert::allDayChoices()
{
    static const std::vector<MacEventAlert> list { none(), at(32400), at(-54000), at(-140400), at(-572400) };
    return list;
}

const std::vector<MacEventAlert>& MacEventAlert::timedChoices()
{
    static const std::vector<MacEventAlert> list { none(),     at(0),     at(-300),   at(-600),   at(-900),
                                                   at(-1800),  at(-3600), at(-7200),  at(-86400), at(-172800) };
    return list;
}

bool MacEventAlert::isChoice(double seconds, bool allDay)
{
    for (const MacEventAlert& choice : choices(allDay))
        if (choice.isOffset() && choice.seconds() == seconds)
            return true;
    return false;
}

QString MacEventAlert::allDayTitle(double seconds)
{
    if (seconds == 32400)
        return ModelText::localized(QStringLiteral("On day of event (9 AM)"));
    if (seconds == -54000)
        return ModelText::localized(QStringLiteral("1 day before (9 AM)"));
    if (seconds == -140400)
        return ModelText::localized(QStringLiteral("2 days before (9 AM)"));
    if (seconds == -572400)
        return ModelText::localized(QStringLiteral("1 week before"));
    return ModelText::localized(QStringLiteral("Custom"));
}

QString MacEventAlert::timedTitle(double seconds)
{
    static const std::pair<double, const char*> titles[] = {
        { 0, "At time of event" },       { -300, "5 minutes before" }, { -600, "10 minutes before" },
        { -900, "15 minutes before" },   { -1800, "30 minutes before" }, { -3600, "1 hour before" },
        { -7200, "2 hours before" },     { -86400, "1 day before" },     { -172800, "2 days before" },
    };
    for (const auto& [offset, title] : titles)
        if (offset == seconds)
            return ModelText::localized(QString::fromUtf8(title));
    return ModelText::localized(QStringLiteral("Custom"));
}

QString MacEventAlert::menuTitle(const MacEventAlert& alert, bool allDay)
{
    switch (alert.kind()) {
    case Kind::none: return ModelText::localized(QStringLiteral("None"));
    case Kind::custom: return ModelText::localized(QStringLiteral("Custom"));
    case Kind::offset: break;
    }
    return allDay ? allDayTitle(alert.seconds()) : timedTitle(alert.seconds());
}

std::vector<MacEventAlert> MacEventAlert::menu(const MacEventAlert& current, bool allDay)
{
    std::vector<MacEventAlert> list = choices(allDay);
    if (current.kind() == Kind::custom)
        list.push_back(custom());
    return list;
}

MacEventAlert MacEventAlert::kindChangeAlert(const MacEventAlert& current, bool toAllDay,
                                             const std::optional<MacEventAlert>& left,
                                             const std::optional<Defaults>& defaults)
{
    if (defaults) {
        const MacEventAlert leaving = toAllDay ? defaults->timed : defaults->allDay;
        const MacEventAlert arriving = toAllDay ? defaults->allDay : defaults->timed;
        if (current == leaving && (!left || *left == arriving))
            return arriving;
    }
    if (!current.isOffset())
        return current;
    if (isChoice(current.seconds(), toAllDay))
        return current;
    if (left && left->isOffset() && isChoice(left->seconds(), toAllDay))
        return *left;
    return at(toAllDay ? 32400 : 0);
}

namespace MacEventDefaultAlert {

MacEventAlert stored(bool allDay, const UserDefaults& defaults)
{
    const QVariant value = defaults.object(allDay ? allDayKey : timedKey);
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    const auto type = value.typeId();
    const bool isNumber = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int
                          || type == QMetaType::Float || type == QMetaType::ULongLong || type == QMetaType::UInt;
    if (!value.isValid() || !isNumber || !ok || !MacEventAlert::isChoice(seconds, allDay))
        return MacEventAlert::none();
    return MacEventAlert::at(seconds);
}

Alerts stored(const UserDefaults& defaults)
{
    return { stored(false, defaults), stored(true, defaults) };
}

void store(const MacEventAlert& alert, bool allDay, UserDefaults& defaults)
{
    const QString& key = allDay ? allDayKey : timedKey;
    if (alert.isOffset())
        defaults.set(key, alert.seconds());
    else
        defaults.removeObject(key);
}

QString preferenceString(const MacEventAlert& alert)
{
    if (!alert.isOffset())
        return QStringLiteral("none");
    return QString::number(static_cast<qint64>(std::round(alert.seconds())));
}

std::optional<MacEventAlert> alert(const QString& preference, bool allDay)
{
    if (preference == u"none")
        return MacEventAlert::none();
    qsizetype i = 0;
    if (!preference.isEmpty() && (preference[0] == u'+' || preference[0] == u'-'))
        i = 1;
    if (i >= preference.size())
        return std::nullopt;
    for (qsizetype j = i; j < preference.size(); ++j)
        if (preference[j] < u'0' || preference[j] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = preference.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const double seconds = double(value);
    if (!MacEventAlert::isChoice(seconds, allDay))
        return std::nullopt;
    return MacEventAlert::at(seconds);
}

} // namespace MacEventDefaultAlert

} // namespace tev
