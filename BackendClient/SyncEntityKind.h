#pragma once

#include "Platform/Foundation/Result.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tev {

// The kind of a synchronised document as the sync wire names it. A text this build does
// not know is kept as it came, so that it goes back to the server unchanged.
class SyncEntityKind {
public:
    enum class Case { todo, habit, goal, note, journalEntry, noteFolder, unknown };

    constexpr SyncEntityKind(Case value = Case::todo) : m_case(value) { }
    static SyncEntityKind unknown(QString text);
    // Exact, case-sensitive; anything else (the empty text included) is `unknown`.
    static SyncEntityKind fromRawValue(const QString& text);

    Case value() const { return m_case; }
    bool isUnknown() const { return m_case == Case::unknown; }
    QString rawValue() const;
    // The largest encrypted blob of the kind, in bytes; a blob of exactly this length fits.
    qint64 blobCeiling() const;

    // A JSON string, or "json_type_mismatch" for any other value.
    static Result<SyncEntityKind> fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return QJsonValue(rawValue()); }

    bool operator==(const SyncEntityKind& other) const
    {
        return m_case == other.m_case && (m_case != Case::unknown || m_unknownText == other.m_unknownText);
    }

private:
    Case m_case;
    QString m_unknownText;
};

namespace SyncLimits {
inline constexpr qint64 minBlobBytes = 28;
inline constexpr qint64 maxVersion = 100000;
inline constexpr qsizetype maxEntitiesPerCommit = 100;
// The largest blob of any kind.
inline constexpr qint64 maxBlobBytes = 10485760;
} // namespace SyncLimits

} // namespace tev
