#include "TevMac/Models/Note.h"

#include "TevMac/RichText/RichTextDocumentSerializer.h"


namespace tev {

QJsonObject Note::toJson(Json::DateEncoding dates) const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id.uuidString());
    o.insert(QStringLiteral("title"), title);
    const auto documentBytes = RichTextDocumentSerializer::encode(document);
    const auto documentObject = documentBytes ? Json::decodeObject(*documentBytes) : Result<QJsonObject>(QJsonObject());
    o.insert(QStringLiteral("document"), documentObject ? *documentObject : QJsonObject());
    o.insert(QStringLiteral("isArchived"), isArchived);
    o.insert(QStringLiteral("isPinned"), isPinned);
    o.insert(QStringLiteral("pinOrder"), pinOrder);
    o.insert(QStringLiteral("createdAt"), Json::dateValue(createdAt, dates));
    o.insert(QStringLiteral("lastModified"), Json::dateValue(lastModified, dates));
    if (deletedAt)
        o.insert(QStringLiteral("deletedAt"), Json::dateValue(*deletedAt, dates));
    o.insert(QStringLiteral("isLocked"), isLocked);
    if (grocery)
        o.insert(QStringLiteral("grocery"), grocery->toJson());
    if (folder)
        o.insert(QStringLiteral("folder"), folder->toJson(dates));
    return o;
}

Result<Note> Note::fromJson(const QJsonObject& o, Json::DateEncoding dates)
{
    Note note;
    auto id = Json::required<Uuid>(o, u"id");
    auto title = Json::required<QString>(o, u"title");
    auto document = Json::required<QJsonObject>(o, u"document");
    auto archived = Json::required<bool>(o, u"isArchived");
    auto pinned = Json::required<bool>(o, u"isPinned");
    auto order = Json::required<qint64>(o, u"pinOrder");
    auto created = Json::requiredDate(o, u"createdAt", dates);
    auto modified = Json::requiredDate(o, u"lastModified", dates);
    auto deleted = Json::optionalDate(o, u"deletedAt", dates);
    auto locked = Json::optional<bool>(o, u"isLocked");
    auto grocery = Json::optional<QJsonObject>(o, u"grocery");
    for (const Error* e : {id ? nullptr : &id.error(), title ? nullptr : &title.error(), document ? nullptr : &document.error(),
                           archived ? nullptr : &archived.error(), pinned ? nullptr : &pinned.error(),
                           order ? nullptr : &order.error(), created ? nullptr : &created.error(),
                           modified ? nullptr : &modified.error(), deleted ? nullptr : &deleted.error(),
                           locked ? nullptr : &locked.error(), grocery ? nullptr : &grocery.error()}) {
        if (e)
            return *e;
    }
    const auto documentBytes = Json::encode(*document);
    if (!documentBytes)
        return Json::memberError(u"document", documentBytes.error());
    auto decodedDocument = RichTextDocumentSerializer::decode(*documentBytes);
    if (!decodedDocument)
        return Json::memberError(u"document", decodedDocument.error());
    note.id = *id;
    note.title = *title;
    note.document = std::move(decodedDocument).value();
    note.isArchived = *archived;
    note.isPinned = *pinned;
    note.pinOrder = *order;
    note.createdAt = *created;
    note.lastModified = *modified;
    note.deletedAt = *deleted;
    note.isLocked = locked->value_or(false);
    if (grocery->has_value()) {
        const auto groceryBytes = Json::encode(**grocery);
        note.grocery = groceryBytes ? GroceryDocument::decode(*groceryBytes) : std::nullopt;
        if (!note.grocery)
            return Error{QStringLiteral("json_type_mismatch"), QStringLiteral("\"grocery\" is not a grocery list")};
    }
    const QJsonValue folder = o.value(QStringLiteral("folder"));
    if (!folder.isUndefined() && !folder.isNull()) {
        if (auto filing = NoteFiling::fromJson(folder, dates))
            note.folder = *filing;
    }
    return note;
}

} // namespace tev
