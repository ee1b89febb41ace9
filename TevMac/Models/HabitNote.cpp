#include "TevMac/Models/HabitNote.h"

#include "TevMac/Models/ModelText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tev {

namespace {

constexpr auto habitNoteColumnDates = Json::DateEncoding::secondsSince2001;

Date wholeSecond(Date date)
{
    return date.roundedDownToSecond();
}

Date advanced(Date now, Date previous)
{
    return std::max(wholeSecond(now), previous.addingSeconds(1));
}

std::vector<HabitNote> sortedStored(std::vector<HabitNote> notes)
{
    HabitNote::sortInStoredOrder(notes);
    return notes;
}

} // namespace

Result<HabitNote> HabitNote::fromJson(const QJsonValue& value, Json::DateEncoding dates)
{
    Result<QJsonObject> object = Json::as<QJsonObject>(value);
    if (!object)
        return object.error();
    HabitNote note;
    Result<Uuid> id = Json::required<Uuid>(*object, u"id");
    if (!id)
        return id.error();
    Result<Date> createdAt = Json::requiredDate(*object, u"createdAt", dates);
    if (!createdAt)
        return createdAt.error();
    Result<Date> modifiedAt = Json::requiredDate(*object, u"modifiedAt", dates);
    if (!modifiedAt)
        return modifiedAt.error();
    Result<QString> text = Json::required<QString>(*object, u"text");
    if (!text)
        return text.error();
    Result<std::optional<Date>> deletedAt = Json::optionalDate(*object, u"deletedAt", dates);
    if (!deletedAt)
        return deletedAt.error();
    note.id = *id;
    note.createdAt = *createdAt;
    note.modifiedAt = *modifiedAt;
    note.text = *text;
    note.deletedAt = *deletedAt;
    return note;
}

QJsonObject HabitNote::toJson(Json::DateEncoding dates) const
{
    QJsonObject object;
    object.insert(u"id", id.uuidString());
    object.insert(u"createdAt", Json::dateValue(createdAt, dates));
    object.insert(u"modifiedAt", Json::dateValue(modifiedAt, dates));
    object.insert(u"text", text);
    if (deletedAt)
        object.insert(u"deletedAt", Json::dateValue(*deletedAt, dates));
    return object;
}

Result<std::vector<HabitNote>> HabitNote::listFromJson(const QJsonValue& value, Json::DateEncoding dates)
{
    Result<QJsonArray> array = Json::as<QJsonArray>(value);
    if (!array)
        return array.error();
    std::vector<HabitNote> notes;
    notes.reserve(size_t(array->size()));
    for (const QJsonValue& element : *array) {
        Result<HabitNote> note = fromJson(element, dates);
        if (!note)
            return note.error();
        notes.push_back(std::move(note).value());
    }
    return notes;
}

QJsonArray HabitNote::listToJson(const std::vector<HabitNote>& notes, Json::DateEncoding dates)
{
    QJsonArray array;
    for (const HabitNote& note : notes)
        array.append(note.toJson(dates));
    return array;
}

void HabitNote::sortInStoredOrder(std::vector<HabitNote>& notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const HabitNote& a, const HabitNote& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return a.id < b.id;
    });
}

std::optional<std::vector<HabitNote>> HabitNote::merged(const std::optional<std::vector<HabitNote>>& local,
                                                        const std::optional<std::vector<HabitNote>>& incoming)
{
    if (!local && !incoming)
        return std::nullopt;
    std::vector<HabitNote> kept;
    std::map<Uuid, size_t> index;
    auto take = [&](const HabitNote& note) {
        auto it = index.find(note.id);
        if (it == index.end()) {
            index.emplace(note.id, kept.size());
            kept.push_back(note);
            return;
        }
        HabitNote& current = kept[it->second];
        bool replace;
        if (note.modifiedAt != current.modifiedAt)
            replace = note.modifiedAt > current.modifiedAt;
        else if (note.deletedAt.has_value() != current.deletedAt.has_value())
            replace = note.deletedAt.has_value();
        else
            replace = ModelText::compareScalars(note.text, current.text) > 0;
        if (replace)
            current = note;
    };
    for (const HabitNote& note : local.value_or(std::vector<HabitNote>{}))
        take(note);
    for (const HabitNote& note : incoming.value_or(std::vector<HabitNote>{}))
        take(note);
    return sortedStored(std::move(kept));
}

bool HabitNote::sameNotes(const std::optional<std::vector<HabitNote>>& a, const std::optional<std::vector<HabitNote>>& b)
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    const std::vector<HabitNote> x = sortedStored(*a);
    const std::vector<HabitNote> y = sortedStored(*b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].id != y[i].id || x[i].text != y[i].text || x[i].deletedAt.has_value() != y[i].deletedAt.has_value())
            return false;
        if (!(std::fabs(x[i].modifiedAt.secondsSince(y[i].modifiedAt)) < 0.5))
            return false;
    }
    return true;
}

std::optional<QByteArray> HabitNote::encodeList(const std::optional<std::vector<HabitNote>>& notes)
{
    if (!notes)
        return std::nullopt;
    Result<QByteArray> bytes = Json::encode(listToJson(sortedStored(*notes), habitNoteColumnDates));
    if (!bytes)
        return std::nullopt;
    return bytes.value();
}

std::optional<std::vector<HabitNote>> HabitNote::decodeList(const std::optional<QByteArray>& data)
{
    if (!data)
        return std::nullopt;
    Result<QJsonValue> value = Json::decode(*data);
    if (!value)
        return std::nullopt;
    Result<std::vector<HabitNote>> notes = listFromJson(value.value(), habitNoteColumnDates);
    if (!notes)
        return std::nullopt;
    return std::move(notes).value();
}

std::vector<HabitNote> HabitNote::appending(const QString& text, const std::optional<std::vector<HabitNote>>& list, Date now)
{
    std::vector<HabitNote> notes = list.value_or(std::vector<HabitNote>{});
    HabitNote note;
    note.id = Uuid::create();
    note.createdAt = wholeSecond(now);
    note.modifiedAt = note.createdAt;
    note.text = text;
    notes.push_back(note);
    return sortedStored(std::move(notes));
}

std::vector<HabitNote> HabitNote::editing(const Uuid& id, const QString& text,
                                          const std::optional<std::vector<HabitNote>>& list, Date now)
{
    std::vector<HabitNote> notes = list.value_or(std::vector<HabitNote>{});
    for (HabitNote& note : notes) {
        if (note.id != id || note.deletedAt)
            continue;
        note.text = text;
        note.modifiedAt = advanced(now, note.modifiedAt);
    }
    return sortedStored(std::move(notes));
}

std::vector<HabitNote> HabitNote::deleting(const Uuid& id, const std::optional<std::vector<HabitNote>>& list, Date now)
{
    std::vector<HabitNote> notes = list.value_or(std::vector<HabitNote>{});
    for (HabitNote& note : notes) {
        if (note.id != id || note.deletedAt)
            continue;
        note.text.clear();
        note.deletedAt = wholeSecond(now);
        note.modifiedAt = advanced(now, note.modifiedAt);
    }
    return sortedStored(std::move(notes));
}

std::vector<HabitNote> HabitNote::restoring(const HabitNote& original, const std::optional<std::vector<HabitNote>>& list,
                                            Date now)
{
    std::vector<HabitNote> notes = list.value_or(std::vector<HabitNote>{});
    for (HabitNote& note : notes) {
        if (note.id != original.id || !note.deletedAt)
            continue;
        note.text = original.text;
        note.deletedAt.reset();
        note.modifiedAt = advanced(now, note.modifiedAt);
        break;
    }
    return sortedStored(std::move(notes));
}

std::vector<HabitNote> HabitNote::visible(const std::optional<std::vector<HabitNote>>& list)
{
    std::vector<HabitNote> notes;
    for (const HabitNote& note : list.value_or(std::vector<HabitNote>{}))
        if (!note.deletedAt)
            notes.push_back(note);
    std::stable_sort(notes.begin(), notes.end(), [](const HabitNote& a, const HabitNote& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        return b.id < a.id;
    });
    return notes;
}

// ---- Column ----------------------------------------------------------------------------

HabitNoteColumn HabitNoteColumn::read(const std::optional<QByteArray>& data)
{
    HabitNoteColumn column;
    if (!data)
        return column;
    column.m_notes = HabitNote::decodeList(data);
    if (!column.m_notes)
        column.m_unreadable = *data;
    return column;
}

HabitNoteColumn HabitNoteColumn::fromNotes(std::optional<std::vector<HabitNote>> notes)
{
    HabitNoteColumn column;
    column.m_notes = std::move(notes);
    return column;
}

Result<std::optional<std::vector<HabitNote>>> HabitNoteColumn::editableNotes() const
{
    if (m_unreadable)
        return Error{QStringLiteral("habit_notes_unreadable"),
                     QStringLiteral("The dated notes could not be read; they are kept unchanged.")};
    return m_notes;
}

Result<std::optional<QByteArray>> HabitNoteColumn::edited(const HabitNoteListEdit& make) const
{
    const auto stored = editableNotes();
    if (!stored)
        return stored.error();
    std::vector<HabitNote> notes = make(stored.value());
    HabitNote::sortInStoredOrder(notes);
    return HabitNote::encodeList(notes);
}

std::optional<QByteArray> HabitNoteColumn::data() const
{
    if (m_unreadable)
        return m_unreadable;
    return HabitNote::encodeList(m_notes);
}

} // namespace tev
