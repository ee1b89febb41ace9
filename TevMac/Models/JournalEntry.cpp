#include "TevMac/Models/JournalEntry.h"

#include "TevMac/RichText/RichTextDocumentSerializer.h"

namespace tev {

Result<JournalEntry> JournalEntry::fromJson(const QJsonObject& object, Json::DateEncoding dates)
{
    JournalEntry entry;
    TEV_JSON_TAKE(entry.id, Json::required<Uuid>(object, u"id"));
    TEV_JSON_TAKE(entry.date, Json::requiredDate(object, u"date", dates));
    QJsonObject document;
    TEV_JSON_TAKE(document, Json::required<QJsonObject>(object, u"document"));
    TEV_JSON_TAKE(entry.createdAt, Json::requiredDate(object, u"createdAt", dates));
    TEV_JSON_TAKE(entry.lastModified, Json::requiredDate(object, u"lastModified", dates));
    TEV_JSON_TAKE(entry.promptKind, Json::optional<QString>(object, u"promptKind"));
    TEV_JSON_TAKE(entry.completedAt, Json::optionalDate(object, u"completedAt", dates));
    Result<QByteArray> bytes = Json::encode(document);
    if (!bytes)
        return Json::memberError(u"document", bytes.error());
    Result<RichTextDocument> decoded = RichTextDocumentSerializer::decode(bytes.value());
    if (!decoded)
        return Json::memberError(u"document", decoded.error());
    entry.document = std::move(decoded).value();
    return entry;
}

Result<QJsonObject> JournalEntry::toJson(Json::DateEncoding dates) const
{
    const std::optional<QByteArray> bytes = RichTextDocumentSerializer::encode(document);
    if (!bytes)
        return Error{QStringLiteral("journal_document_unencodable"), QStringLiteral("The answer's document could not be encoded.")};
    Result<QJsonObject> nested = Json::decodeObject(*bytes);
    if (!nested)
        return nested.error();
    QJsonObject object;
    object.insert(u"id", id.uuidString());
    object.insert(u"date", Json::dateValue(date, dates));
    object.insert(u"document", nested.value());
    object.insert(u"createdAt", Json::dateValue(createdAt, dates));
    object.insert(u"lastModified", Json::dateValue(lastModified, dates));
    if (promptKind)
        object.insert(u"promptKind", *promptKind);
    if (completedAt)
        object.insert(u"completedAt", Json::dateValue(*completedAt, dates));
    return object;
}

} // namespace tev
