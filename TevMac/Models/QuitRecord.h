#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeatExtra.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

// Keys of a quit-record object that this version does not model, kept to be written back.
using QuitExtras = std::map<QString, TodoRepeatExtra>;

// The canonical text of a raw value: sorted keys, "/" unescaped. Sort key and tie-break of
// merges, and the identity of unreadable documents. Empty when the value cannot be written.
QString canonicalJSONText(const TodoRepeatExtra& value);
// The one of two values whose canonical text is greater; the first on equal texts.
const TodoRepeatExtra& laterByCanonicalText(const TodoRepeatExtra& first, const TodoRepeatExtra& second);

// Words of a why or a lesson: text, or a value of another JSON type kept from a newer version.
struct QuitWords {
    std::variant<QString, TodoRepeatExtra> value;

    static QuitWords text(QString words) { return {std::move(words)}; }
    static QuitWords raw(TodoRepeatExtra words) { return {std::move(words)}; }
    const QString* asText() const { return std::get_if<QString>(&value); }
    const TodoRepeatExtra* asRaw() const { return std::get_if<TodoRepeatExtra>(&value); }
    bool operator==(const QuitWords&) const = default;

    // Null and absent give none; a string gives text; anything else raw.
    static std::optional<QuitWords> fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
};

struct QuitSince {
    Date at;
    Date set;
    QuitExtras extras;

    static const QSet<QString>& knownKeys();
    // Fails when the value is not an object or "at" does not read as a date.
    static Result<QuitSince> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const QuitSince&) const = default;

    // The copy with the later start key wins `at` and `set` together; local first.
    static std::optional<QuitSince> merged(const std::optional<QuitSince>& local,
                                           const std::optional<QuitSince>& pulled);
};

struct QuitSlip {
    Uuid id;
    Date at;
    Date atSet;
    std::optional<QuitWords> lessonWords;
    std::optional<Date> lessonSet;
    bool deleted = false;
    QuitExtras extras;

    static const QSet<QString>& knownKeys();
    QSet<QString> writtenKeys() const;
    // Fails when the value is not an object or "id" / "at" do not read.
    static Result<QuitSlip> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    // A deleted slip loses its lesson; extras lose every key the slip writes itself.
    QuitSlip tidied() const;
    bool operator==(const QuitSlip&) const = default;

    // Two copies of one slip, the earlier in list order first.
    static QuitSlip merged(const QuitSlip& earlier, const QuitSlip& later);
};

// A slip-list element this version cannot read as a slip, kept whole.
struct QuitForeignSlip {
    TodoRepeatExtra raw; // less any "deleted" key
    bool deleted = false;
    std::optional<TodoRepeatExtra> deletedRaw;

    static QuitForeignSlip fromRaw(const TodoRepeatExtra& raw);
    TodoRepeatExtra toRaw() const;
    // The id of an object whose "id" member reads as a UUID.
    std::optional<Uuid> id() const;
    bool operator==(const QuitForeignSlip&) const = default;
};

struct QuitSlipEntry {
    std::variant<QuitSlip, QuitForeignSlip> value;

    const QuitSlip* slip() const { return std::get_if<QuitSlip>(&value); }
    QuitSlip* slip() { return std::get_if<QuitSlip>(&value); }
    const QuitForeignSlip* foreign() const { return std::get_if<QuitForeignSlip>(&value); }
    static QuitSlipEntry fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuitSlipEntry&) const = default;
};

namespace QuitLogic {
struct BoundaryMove;
}

// A quit habit's whole state: the start of the count, the slips and the why.
struct QuitRecord {
    std::optional<QuitSince> since;
    std::vector<QuitSlipEntry> slips;
    std::optional<QuitWords> whyWords;
    std::optional<Date> whySet;
    QuitExtras extras;

    static const QSet<QString>& knownKeys();
    QSet<QString> writtenKeys() const;
    // Fails only when the value is not an object; everything inside reads leniently.
    static Result<QuitRecord> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    // Read and written with sorted keys and "/" escaped, as stored in quitJSON.
    static Result<QuitRecord> decode(const QByteArray& bytes);
    std::optional<QByteArray> encoded() const;
    QuitRecord tidied() const;
    bool operator==(const QuitRecord&) const = default;

    // Known slips not taken back, by (at, atSet, id text).
    std::vector<QuitSlip> liveSlips() const;

    static std::vector<QuitSlipEntry> normalizedSlips(const std::vector<QuitSlipEntry>& entries);
    // Local first; none on either side gives the other.
    static std::optional<QuitRecord> merged(const std::optional<QuitRecord>& local,
                                            const std::optional<QuitRecord>& pulled);

    // Edits: each gives a new record and stamps the set time of what it changes.
    QuitRecord settingWhy(const std::optional<QString>& words, Date now) const;
    QuitRecord deletingSlip(const Uuid& slipId) const;
    QuitRecord moving(const QuitLogic::BoundaryMove& move, Date floor, Date now) const;
};

// The decoded quitJSON of a habit row: a record, or a document kept whole.
struct QuitState {
    std::variant<QuitRecord, TodoRepeatExtra> value;

    static QuitState record(QuitRecord r) { return {std::move(r)}; }
    static QuitState unreadable(TodoRepeatExtra raw) { return {std::move(raw)}; }
    const QuitRecord* asRecord() const { return std::get_if<QuitRecord>(&value); }
    const TodoRepeatExtra* asUnreadable() const { return std::get_if<TodoRepeatExtra>(&value); }
    bool operator==(const QuitState&) const = default;

    // No bytes, or bytes that are not JSON: none. An object: a record. Any other JSON: unreadable.
    static std::optional<QuitState> fromJson(const std::optional<QByteArray>& bytes);
    static std::optional<QByteArray> jsonData(const std::optional<QuitState>& state);
    static bool equivalent(const std::optional<QuitState>& a, const std::optional<QuitState>& b);
};

} // namespace tev
