#include "TevMac/Models/NoteFolder.h"

#include <algorithm>

namespace tev {

bool folderNameSortsAfter(const QString& a, const QString& b)
{
    const auto left = a.toUcs4();
    const auto right = b.toUcs4();
    return std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end());
}

namespace {

// -1 incoming wins, +1 local wins, 0 undecided (set time and lastModified tie).
int byTimes(Date localSet, Date incomingSet, Date localModified, Date incomingModified)
{
    if (localSet != incomingSet)
        return localSet > incomingSet ? 1 : -1;
    if (localModified != incomingModified)
        return localModified > incomingModified ? 1 : -1;
    return 0;
}

} // namespace

bool NoteFolder::hasSameFields(const NoteFolder& o) const
{
    return name == o.name && nameSet == o.nameSet && isPinned == o.isPinned && pinOrder == o.pinOrder
        && pinSet == o.pinSet && isArchived == o.isArchived && deletedAt == o.deletedAt && stateSet == o.stateSet
        && parent == o.parent;
}

NoteFolderScope NoteFolder::scope() const
{
    if (deletedAt)
        return NoteFolderScope::deleted;
    return isArchived ? NoteFolderScope::archived : NoteFolderScope::active;
}

NoteFolder NoteFolder::merged(const NoteFolder& incoming) const
{
    NoteFolder result = incoming;
    int name = byTimes(nameSet, incoming.nameSet, lastModified, incoming.lastModified);
    if (name == 0)
        name = folderNameSortsAfter(this->name, incoming.name) ? 1 : -1;
    if (name > 0) {
        result.name = this->name;
        result.nameSet = nameSet;
    }
    int pin = byTimes(pinSet, incoming.pinSet, lastModified, incoming.lastModified);
    if (pin == 0) {
        if (isPinned != incoming.isPinned)
            pin = isPinned ? 1 : -1;
        else
            pin = pinOrder > incoming.pinOrder ? 1 : -1;
    }
    if (pin > 0) {
        result.isPinned = isPinned;
        result.pinOrder = pinOrder;
        result.pinSet = pinSet;
    }
    int state = byTimes(stateSet, incoming.stateSet, lastModified, incoming.lastModified);
    if (state == 0) {
        if (scope() != incoming.scope())
            state = scope() > incoming.scope() ? 1 : -1;
        else if (deletedAt && incoming.deletedAt && *deletedAt < *incoming.deletedAt)
            state = 1;
    }
    if (state > 0) {
        result.isArchived = isArchived;
        result.deletedAt = deletedAt;
        result.stateSet = stateSet;
    }
    if (result.scope() != NoteFolderScope::active) {
        result.isPinned = false;
        result.pinOrder = 0;
    }
    result.parent = NoteFiling::latest(parent, incoming.parent);
    result.createdAt = std::min(createdAt, incoming.createdAt);
    result.lastModified = std::max(lastModified, incoming.lastModified);
    return result;
}

} // namespace tev

namespace tev {

QJsonObject NoteFolder::toJson(Json::DateEncoding dates) const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id.uuidString());
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("isPinned"), isPinned);
    o.insert(QStringLiteral("pinOrder"), pinOrder);
    o.insert(QStringLiteral("isArchived"), isArchived);
    if (deletedAt)
        o.insert(QStringLiteral("deletedAt"), Json::dateValue(*deletedAt, dates));
    o.insert(QStringLiteral("createdAt"), Json::dateValue(createdAt, dates));
    o.insert(QStringLiteral("lastModified"), Json::dateValue(lastModified, dates));
    o.insert(QStringLiteral("nameSet"), Json::dateValue(nameSet, dates));
    o.insert(QStringLiteral("pinSet"), Json::dateValue(pinSet, dates));
    o.insert(QStringLiteral("stateSet"), Json::dateValue(stateSet, dates));
    if (parent)
        o.insert(QStringLiteral("parent"), parent->toJson(dates));
    return o;
}

Result<NoteFolder> NoteFolder::fromJson(const QJsonObject& o, Json::DateEncoding dates)
{
    NoteFolder f;
    auto id = Json::required<Uuid>(o, u"id");
    if (!id)
        return id.error();
    f.id = *id;
    auto name = Json::optional<QString>(o, u"name");
    auto pinned = Json::optional<bool>(o, u"isPinned");
    auto order = Json::optional<qint64>(o, u"pinOrder");
    auto archived = Json::optional<bool>(o, u"isArchived");
    auto deleted = Json::optionalDate(o, u"deletedAt", dates);
    auto created = Json::optionalDate(o, u"createdAt", dates);
    auto modified = Json::optionalDate(o, u"lastModified", dates);
    auto nameSet = Json::optionalDate(o, u"nameSet", dates);
    auto pinSet = Json::optionalDate(o, u"pinSet", dates);
    auto stateSet = Json::optionalDate(o, u"stateSet", dates);
    for (const Error* e : {name ? nullptr : &name.error(), pinned ? nullptr : &pinned.error(), order ? nullptr : &order.error(),
                           archived ? nullptr : &archived.error(), deleted ? nullptr : &deleted.error(),
                           created ? nullptr : &created.error(), modified ? nullptr : &modified.error(),
                           nameSet ? nullptr : &nameSet.error(), pinSet ? nullptr : &pinSet.error(),
                           stateSet ? nullptr : &stateSet.error()}) {
        if (e)
            return *e;
    }
    f.name = name->value_or(QString());
    f.isPinned = pinned->value_or(false);
    f.pinOrder = order->value_or(0);
    f.isArchived = archived->value_or(false);
    f.deletedAt = *deleted;
    f.createdAt = created->value_or(modified->value_or(Date::fromSecondsSince1970(0)));
    f.lastModified = modified->value_or(f.createdAt);
    const Date fallback = f.lastModified.roundedDownToSecond();
    f.nameSet = nameSet->has_value() ? (*nameSet)->roundedDownToSecond() : fallback;
    f.pinSet = pinSet->has_value() ? (*pinSet)->roundedDownToSecond() : fallback;
    f.stateSet = stateSet->has_value() ? (*stateSet)->roundedDownToSecond() : fallback;
    const QJsonValue parent = o.value(QStringLiteral("parent"));
    if (!parent.isUndefined() && !parent.isNull()) {
        if (auto filing = NoteFiling::fromJson(parent, dates))
            f.parent = *filing;
    }
    return f;
}

} // namespace tev
