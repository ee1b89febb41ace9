#include "BackendClient/ProfileRecords.h"

#include "BackendClient/WireJson.h"

#include <array>

namespace tev {

Result<UserProfileResponse> UserProfileResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    UserProfileResponse p;
    TEV_JSON_TAKE(p.id, Json::required<Uuid>(*object, u"id"));
    TEV_JSON_TAKE(p.email, Json::optional<QString>(*object, u"email"));
    TEV_JSON_TAKE(p.firstName, Json::optional<QString>(*object, u"first_name"));
    TEV_JSON_TAKE(p.theme, Json::required<QString>(*object, u"theme"));
    TEV_JSON_TAKE(p.birthday, Json::optional<QString>(*object, u"birthday"));
    TEV_JSON_TAKE(p.gender, Json::optional<QString>(*object, u"gender"));
    TEV_JSON_TAKE(p.college, Json::optional<QString>(*object, u"college"));
    TEV_JSON_TAKE(p.hasSeenRecoveryKey, Json::required<bool>(*object, u"has_seen_recovery_key"));
    TEV_JSON_TAKE(p.profilePhotoURL, WireJson::optionalURL(*object, u"profile_photo_url"));
    TEV_JSON_TAKE(p.separatesEvents, Json::optional<bool>(*object, u"separates_events"));
    TEV_JSON_TAKE(p.weekStart, Json::optional<QString>(*object, u"week_start"));
    TEV_JSON_TAKE(p.lateCheckoutHour, Json::optional<qint64>(*object, u"late_checkout_hour"));
    TEV_JSON_TAKE(p.eventAlertTimed, Json::optional<QString>(*object, u"event_alert_timed"));
    TEV_JSON_TAKE(p.eventAlertAllDay, Json::optional<QString>(*object, u"event_alert_all_day"));
    TEV_JSON_TAKE(p.defaultCalendar, Json::optional<QString>(*object, u"default_calendar"));
    TEV_JSON_TAKE(p.createdAt, WireJson::requiredDate(*object, u"created_at"));
    TEV_JSON_TAKE(p.updatedAt, WireJson::requiredDate(*object, u"updated_at"));
    return p;
}

bool UserProfilePatchRequest::hasChanges() const
{
    return !toJson().isEmpty();
}

QJsonObject UserProfilePatchRequest::toJson() const
{
    QJsonObject object;
    firstName.write(object, QStringLiteral("first_name"));
    theme.write(object, QStringLiteral("theme"));
    birthday.write(object, QStringLiteral("birthday"));
    gender.write(object, QStringLiteral("gender"));
    college.write(object, QStringLiteral("college"));
    hasSeenRecoveryKey.write(object, QStringLiteral("has_seen_recovery_key"));
    WireJson::insertIfPresent(object, QStringLiteral("todos_completed_count"), todosCompletedCount);
    WireJson::insertIfPresent(object, QStringLiteral("events_completed_count"), eventsCompletedCount);
    WireJson::insertIfPresent(object, QStringLiteral("habit_checkins_count"), habitCheckinsCount);
    WireJson::insertIfPresent(object, QStringLiteral("goals_completed_count"), goalsCompletedCount);
    WireJson::insertIfPresent(object, QStringLiteral("notes_count"), notesCount);
    WireJson::insertIfPresent(object, QStringLiteral("journal_entries_count"), journalEntriesCount);
    WireJson::insertIfPresent(object, QStringLiteral("separates_events"), separatesEvents);
    WireJson::insertIfPresent(object, QStringLiteral("week_start"), weekStart);
    WireJson::insertIfPresent(object, QStringLiteral("late_checkout_hour"), lateCheckoutHour);
    WireJson::insertIfPresent(object, QStringLiteral("event_alert_timed"), eventAlertTimed);
    WireJson::insertIfPresent(object, QStringLiteral("event_alert_all_day"), eventAlertAllDay);
    WireJson::insertIfPresent(object, QStringLiteral("default_calendar"), defaultCalendar);
    return object;
}

namespace {
constexpr std::array<std::pair<ProfilePhotoContentType, const char*>, 4> photoContentTypeNames{{
    {ProfilePhotoContentType::jpeg, "image/jpeg"},
    {ProfilePhotoContentType::png, "image/png"},
    {ProfilePhotoContentType::heic, "image/heic"},
    {ProfilePhotoContentType::heif, "image/heif"},
}};
} // namespace

QString rawValue(ProfilePhotoContentType type)
{
    for (const auto& [value, name] : photoContentTypeNames)
        if (value == type)
            return QString::fromLatin1(name);
    return QString();
}

std::optional<ProfilePhotoContentType> profilePhotoContentTypeFromRawValue(QStringView text)
{
    for (const auto& [value, name] : photoContentTypeNames)
        if (text == QLatin1String(name))
            return value;
    return std::nullopt;
}

Result<ProfilePhotoUploadResponse> ProfilePhotoUploadResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    ProfilePhotoUploadResponse response;
    TEV_JSON_TAKE(response.profilePhotoURL, WireJson::requiredURL(*object, u"profile_photo_url"));
    TEV_JSON_TAKE(response.profilePhotoKey, Json::required<QString>(*object, u"profile_photo_key"));
    return response;
}

} // namespace tev
