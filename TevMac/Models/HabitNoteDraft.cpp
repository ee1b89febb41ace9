#include "TevMac/Models/HabitNoteDraft.h"

#include "Platform/Foundation/Json.h"
#include "TevMac/Models/HabitNote.h"

#include <QJsonArray>
#include <algorithm>

namespace tev {

Result<HabitNoteDraft> HabitNoteDraft::fromJson(const QJsonValue& value)
{
    Result<QJsonObject> object = Json::as<QJsonObject>(value);
    if (!object)
        return object.error();
    Result<std::optional<Uuid>> noteId = Json::optional<Uuid>(*object, u"noteId");
    if (!noteId)
        return noteId.error();
    Result<QString> text = Json::required<QString>(*object, u"text");
    if (!text)
        return text.error();
    return HabitNoteDraft{*noteId, *text};
}

QJsonObject HabitNoteDraft::toJson() const
{
    QJsonObject object;
    if (noteId)
        object.insert(u"noteId", noteId->uuidString());
    object.insert(u"text", text);
    return object;
}

std::vector<HabitNoteDraft> HabitNoteDraft::list(const std::optional<QByteArray>& data)
{
    if (!data)
        return {};
    Result<QJsonValue> value = Json::decode(*data);
    if (!value)
        return {};
    if (value->isArray()) {
        std::vector<HabitNoteDraft> drafts;
        for (const QJsonValue& element : value->toArray()) {
            Result<HabitNoteDraft> draft = fromJson(element);
            if (!draft)
                return {};
            drafts.push_back(draft.value());
        }
        return drafts;
    }
    if (Result<HabitNoteDraft> single = fromJson(value.value()))
        return {single.value()};
    return {};
}

std::optional<QByteArray> HabitNoteDraft::replacing(const std::optional<HabitNoteDraft>& draft,
                                                    const std::optional<Uuid>& noteId,
                                                    const std::optional<QByteArray>& data, const QSet<Uuid>& liveNoteIds)
{
    std::vector<HabitNoteDraft> drafts;
    for (const HabitNoteDraft& stored : list(data)) {
        if (stored.noteId == noteId)
            continue;
        if (stored.noteId && !liveNoteIds.contains(*stored.noteId))
            continue;
        drafts.push_back(stored);
    }
    if (draft && !draft->text.trimmed().isEmpty())
        drafts.push_back(HabitNoteDraft{noteId, draft->text});
    if (drafts.empty())
        return std::nullopt;
    std::stable_sort(drafts.begin(), drafts.end(), [](const HabitNoteDraft& a, const HabitNoteDraft& b) {
        const QString x = a.noteId ? a.noteId->uuidString() : QString();
        const QString y = b.noteId ? b.noteId->uuidString() : QString();
        return x < y;
    });
    QJsonArray array;
    for (const HabitNoteDraft& d : drafts)
        array.append(d.toJson());
    Result<QByteArray> bytes = Json::encode(array);
    if (!bytes)
        return std::nullopt;
    return bytes.value();
}

std::optional<HabitNoteDraft> HabitNoteDraft::draft(const std::optional<Uuid>& noteId, const std::optional<QByteArray>& data)
{
    for (const HabitNoteDraft& d : list(data))
        if (d.noteId == noteId)
            return d;
    return std::nullopt;
}

std::optional<QByteArray> HabitNoteDraft::settingWords(const std::optional<Uuid>& noteId, const std::optional<QString>& text,
                                                       const std::optional<QByteArray>& data,
                                                       const std::optional<QByteArray>& notes)
{
    QSet<Uuid> visible;
    for (const auto& note : HabitNote::visible(HabitNote::decodeList(notes)))
        visible.insert(note.id);
    std::optional<HabitNoteDraft> draft;
    if (text)
        draft = HabitNoteDraft{noteId, *text};
    return replacing(draft, noteId, data, visible);
}

} // namespace tev
