#include "TevMac/Models/HabitSlipDay.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <map>

namespace tev {

namespace {
constexpr auto columnDates = Json::DateEncoding::secondsSince2001;
}

HabitSlipDay HabitSlipDay::fromJson(const QJsonValue& value, Json::DateEncoding dates)
{
    HabitSlipDay day;
    if (!value.isObject())
        return day;
    const QJsonObject object = value.toObject();
    const QJsonValue text = object.value(u"day");
    if (text.isString())
        day.day = text.toString();
    const QJsonValue slipped = object.value(u"slipped");
    if (slipped.isBool())
        day.slipped = slipped.toBool();
    const QJsonValue modified = object.value(u"modifiedAt");
    if (!modified.isUndefined() && !modified.isNull()) {
        if (Result<Date> date = Json::asDate(modified, dates))
            day.modifiedAt = date.value();
    }
    return day;
}

QJsonObject HabitSlipDay::toJson(Json::DateEncoding dates) const
{
    QJsonObject object;
    object.insert(u"day", day);
    object.insert(u"modifiedAt", Json::dateValue(modifiedAt, dates));
    object.insert(u"slipped", slipped);
    return object;
}

bool HabitSlipDay::isValidDay(const QString& text)
{
    const QStringList parts = text.split(u'-', Qt::KeepEmptyParts);
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2)
        return false;
    for (const QString& part : parts)
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
    const int year = parts[0].toInt();
    const int month = parts[1].toInt();
    const int day = parts[2].toInt();
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::vector<HabitSlipDay> HabitSlipDay::folded(const std::vector<HabitSlipDay>& days)
{
    std::map<QString, HabitSlipDay> kept; // ASCII day texts: QString order is character order
    for (const HabitSlipDay& entry : days) {
        if (!isValidDay(entry.day))
            continue;
        auto it = kept.find(entry.day);
        if (it == kept.end()) {
            kept.emplace(entry.day, entry);
            continue;
        }
        HabitSlipDay& current = it->second;
        if (entry.modifiedAt != current.modifiedAt) {
            if (entry.modifiedAt > current.modifiedAt)
                current = entry;
        } else if (!current.slipped && entry.slipped) {
            current = entry;
        }
    }
    std::vector<HabitSlipDay> out;
    out.reserve(kept.size());
    for (auto& [key, entry] : kept)
        out.push_back(entry);
    return out;
}

bool HabitSlipDay::sameSlipDays(const std::optional<std::vector<HabitSlipDay>>& a,
                                const std::optional<std::vector<HabitSlipDay>>& b)
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    const std::vector<HabitSlipDay> x = folded(*a);
    const std::vector<HabitSlipDay> y = folded(*b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].day != y[i].day || x[i].slipped != y[i].slipped)
            return false;
        if (!(std::fabs(x[i].modifiedAt.secondsSince(y[i].modifiedAt)) < 0.5))
            return false;
    }
    return true;
}

std::optional<QString> HabitSlipDay::encodeList(const std::optional<std::vector<HabitSlipDay>>& days)
{
    if (!days)
        return std::nullopt;
    QJsonArray array;
    for (const HabitSlipDay& day : folded(*days))
        array.append(day.toJson(columnDates));
    Json::EncodeOptions options;
    options.sortedKeys = true;
    Result<QByteArray> bytes = Json::encode(array, options);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(bytes.value());
}

std::optional<std::vector<HabitSlipDay>> HabitSlipDay::decodeList(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    Result<QJsonValue> value = Json::decode(text->toUtf8());
    if (!value || !value->isArray())
        return std::nullopt;
    std::vector<HabitSlipDay> days;
    for (const QJsonValue& element : value->toArray())
        days.push_back(fromJson(element, columnDates));
    return days;
}

} // namespace tev
