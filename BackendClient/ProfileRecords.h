#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace tev {

// The profile as the server returns it from GET and PATCH "/user/profile".
struct UserProfileResponse {
    Uuid id;
    std::optional<QString> email;
    std::optional<QString> firstName;
    QString theme;
    std::optional<QString> birthday;
    std::optional<QString> gender;
    std::optional<QString> college;
    bool hasSeenRecoveryKey = false;
    std::optional<QUrl> profilePhotoURL;
    std::optional<bool> separatesEvents;
    std::optional<QString> weekStart;
    std::optional<qint64> lateCheckoutHour;
    std::optional<QString> eventAlertTimed;
    std::optional<QString> eventAlertAllDay;
    std::optional<QString> defaultCalendar;
    Date createdAt;
    Date updatedAt;

    bool operator==(const UserProfileResponse&) const = default;
    static Result<UserProfileResponse> fromJson(const QJsonValue& value);
};

// One field of a partial update: set to a value, left out, or cleared with JSON null.
template <class T>
class PatchValue {
public:
    PatchValue() = default; // unchanged
    static PatchValue set(T value) { return PatchValue(std::move(value)); }
    static PatchValue unchanged() { return PatchValue(); }
    static PatchValue clear()
    {
        PatchValue patch;
        patch.m_state = Cleared{};
        return patch;
    }

    bool isUnchanged() const { return std::holds_alternative<Unchanged>(m_state); }
    bool isClear() const { return std::holds_alternative<Cleared>(m_state); }
    const T* value() const { return std::get_if<T>(&m_state); }

    bool operator==(const PatchValue&) const = default;

    // Writes the key with the value, with null, or not at all.
    void write(QJsonObject& object, const QString& key) const
    {
        if (const T* v = value())
            object.insert(key, QJsonValue(*v));
        else if (isClear())
            object.insert(key, QJsonValue(QJsonValue::Null));
    }

private:
    struct Unchanged {
        bool operator==(const Unchanged&) const = default;
    };
    struct Cleared {
        bool operator==(const Cleared&) const = default;
    };
    explicit PatchValue(T value) : m_state(std::move(value)) { }
    std::variant<Unchanged, Cleared, T> m_state;
};

// The body of PATCH "/user/profile": only the keys a caller changes.
struct UserProfilePatchRequest {
    PatchValue<QString> firstName;
    PatchValue<QString> theme;
    PatchValue<QString> birthday;
    PatchValue<QString> gender;
    PatchValue<QString> college;
    PatchValue<bool> hasSeenRecoveryKey;
    std::optional<qint64> todosCompletedCount;
    std::optional<qint64> eventsCompletedCount;
    std::optional<qint64> habitCheckinsCount;
    std::optional<qint64> goalsCompletedCount;
    std::optional<qint64> notesCount;
    std::optional<qint64> journalEntriesCount;
    std::optional<bool> separatesEvents;
    std::optional<QString> weekStart;
    std::optional<qint64> lateCheckoutHour;
    std::optional<QString> eventAlertTimed;
    std::optional<QString> eventAlertAllDay;
    std::optional<QString> defaultCalendar;

    bool operator==(const UserProfilePatchRequest&) const = default;
    // False for a patch that says nothing; such a patch is never sent.
    bool hasChanges() const;
    QJsonObject toJson() const;
};

enum class ProfilePhotoContentType { jpeg, png, heic, heif };
QString rawValue(ProfilePhotoContentType type);
std::optional<ProfilePhotoContentType> profilePhotoContentTypeFromRawValue(QStringView text);

struct ProfilePhotoUploadResponse {
    QUrl profilePhotoURL;
    QString profilePhotoKey;

    bool operator==(const ProfilePhotoUploadResponse&) const = default;
    static Result<ProfilePhotoUploadResponse> fromJson(const QJsonValue& value);
};

} // namespace tev
