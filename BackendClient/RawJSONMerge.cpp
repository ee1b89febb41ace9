#include "BackendClient/RawJSONMerge.h"

#include <QHash>

namespace tev {

namespace {

std::optional<QString> elementId(const JSONValue& element)
{
    if (auto id = element.member(QStringLiteral("id")))
        return id->stringValue();
    return std::nullopt;
}

// The first element per id.
QHash<QString, const JSONValue*> idIndex(const JSONValue::Array& elements)
{
    QHash<QString, const JSONValue*> index;
    for (const auto& element : elements)
        if (auto id = elementId(element); id && !index.contains(*id))
            index.insert(*id, &element);
    return index;
}

std::optional<std::size_t> firstWithId(const JSONValue::Array& elements, const QString& id)
{
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elementId(elements[i]) == id)
            return i;
    return std::nullopt;
}

using Merge = JSONValue (*)(const JSONValue&, const JSONValue&, const JSONValue&);

// `result` with the non-null members of `a`: one `b` also has goes through `merge` where `result`
// has it too; one `b` lacks is added, over `result`'s own only when `overwrite`.
JSONValue mergedObject(const JSONValue::Object& a, const JSONValue::Object& b, JSONValue::Object result, bool overwrite,
                       Merge merge)
{
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (it.value().isNull())
            continue;
        const QString& key = it.key();
        if (b.contains(key)) {
            if (result.contains(key))
                result.insert(key, merge(it.value(), b.value(key), result.value(key)));
        } else if (overwrite || !result.contains(key)) {
            result.insert(key, it.value());
        }
    }
    return JSONValue::fromObject(std::move(result));
}

} // namespace

JSONValue mergeRawJSON(const JSONValue& raw, const JSONValue& known, const JSONValue& fresh)
{
    if (raw.objectValue() && known.objectValue() && fresh.objectValue())
        return mergedObject(*raw.objectValue(), *known.objectValue(), *fresh.objectValue(), false, &mergeRawJSON);
    if (raw.arrayValue() && known.arrayValue() && fresh.arrayValue()) {
        const auto knownIndex = idIndex(*known.arrayValue());
        JSONValue::Array result = *fresh.arrayValue();
        for (const auto& element : *raw.arrayValue()) {
            const auto id = elementId(element);
            if (!id || !knownIndex.contains(*id))
                continue;
            if (auto j = firstWithId(result, *id))
                result[*j] = mergeRawJSON(element, *knownIndex.value(*id), result[*j]);
        }
        return JSONValue::fromArray(std::move(result));
    }
    return fresh;
}

JSONValue adoptNewlyKnownFields(const JSONValue& newKnown, const JSONValue& oldKnown, const JSONValue& current)
{
    if (newKnown.objectValue() && oldKnown.objectValue() && current.objectValue())
        return mergedObject(*newKnown.objectValue(), *oldKnown.objectValue(), *current.objectValue(), true,
                            &adoptNewlyKnownFields);
    if (newKnown.arrayValue() && oldKnown.arrayValue() && current.arrayValue()) {
        const auto newIndex = idIndex(*newKnown.arrayValue());
        const auto oldIndex = idIndex(*oldKnown.arrayValue());
        JSONValue::Array result = *current.arrayValue();
        for (auto& element : result) {
            const auto id = elementId(element);
            if (id && newIndex.contains(*id) && oldIndex.contains(*id))
                element = adoptNewlyKnownFields(*newIndex.value(*id), *oldIndex.value(*id), element);
        }
        return JSONValue::fromArray(std::move(result));
    }
    return current;
}

} // namespace tev
