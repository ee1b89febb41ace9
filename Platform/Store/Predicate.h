#pragma once

#include "Platform/Store/StoreValue.h"

#include <QString>
#include <memory>
#include <vector>

namespace tev {

class EntityDescription;

// A filter on the rows of one entity, built from attribute names and values only: keys are
// checked against the entity when the request runs, and values are always bound as
// parameters, so no text from outside ever becomes SQL.
//
//   Predicate::equals("needsSync", true) && Predicate::equals("markedAsDeleted", false)
//   Predicate::in("id", ids)
//   Predicate::isNull("blobRawJSON").negated()
//
// Comparing with an absent value matches absent attributes ("== nil"). Text comparison is
// exact and case-sensitive unless a case-insensitive form is used.
class Predicate {
public:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    // Matches every row.
    Predicate();

    static Predicate all() { return Predicate(); }
    static Predicate compare(const QString& key, Op op, StoreValue value);
    static Predicate equals(const QString& key, StoreValue value) { return compare(key, Op::Equal, std::move(value)); }
    static Predicate notEquals(const QString& key, StoreValue value) { return compare(key, Op::NotEqual, std::move(value)); }
    static Predicate less(const QString& key, StoreValue value) { return compare(key, Op::Less, std::move(value)); }
    static Predicate lessOrEqual(const QString& key, StoreValue value) { return compare(key, Op::LessOrEqual, std::move(value)); }
    static Predicate greater(const QString& key, StoreValue value) { return compare(key, Op::Greater, std::move(value)); }
    static Predicate greaterOrEqual(const QString& key, StoreValue value) { return compare(key, Op::GreaterOrEqual, std::move(value)); }
    static Predicate isNull(const QString& key);
    static Predicate isNotNull(const QString& key);
    // "key IN (...)": one bound placeholder per value. An empty list matches nothing.
    static Predicate in(const QString& key, std::vector<StoreValue> values);
    template <class T>
    static Predicate in(const QString& key, const std::vector<T>& values)
    {
        std::vector<StoreValue> list;
        list.reserve(values.size());
        for (const auto& v : values)
            list.emplace_back(v);
        return in(key, std::move(list));
    }
    template <class T>
    static Predicate in(const QString& key, const QList<T>& values)
    {
        return in(key, std::vector<T>(values.begin(), values.end()));
    }
    // Text tests; the pattern is matched literally (no wildcards).
    static Predicate beginsWith(const QString& key, const QString& prefix, bool caseInsensitive = false);
    static Predicate contains(const QString& key, const QString& text, bool caseInsensitive = false);
    static Predicate equalsIgnoringCase(const QString& key, const QString& text);

    Predicate operator&&(const Predicate& other) const;
    Predicate operator||(const Predicate& other) const;
    Predicate negated() const;
    Predicate operator!() const { return negated(); }

    bool matchesAll() const;

    // The SQL condition for the entity, with one '?' per bound value appended to `binds`.
    // Fails (returns false and fills `error`) when a key is not an attribute of the entity.
    bool compile(const EntityDescription& entity, QString& sql, std::vector<StoreValue>& binds, QString& error) const;

    // A readable form for logs and test messages.
    QString debugText() const;

    struct Node;

private:
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};

struct SortDescriptor {
    QString key;
    bool ascending = true;
};

// What to fetch: the entity by name, a predicate, an order, and limits. For dictionary
// fetches, `propertiesToFetch` names the attributes of each returned row (all when empty).
class FetchRequest {
public:
    explicit FetchRequest(QString entityName) : m_entityName(std::move(entityName)) {}

    FetchRequest& where(Predicate predicate) { m_predicate = std::move(predicate); return *this; }
    FetchRequest& sortedBy(const QString& key, bool ascending = true) { m_sort.push_back({key, ascending}); return *this; }
    FetchRequest& limit(int limit) { m_limit = limit; return *this; }
    FetchRequest& offset(int offset) { m_offset = offset; return *this; }
    FetchRequest& properties(QStringList keys) { m_properties = std::move(keys); return *this; }

    const QString& entityName() const { return m_entityName; }
    const Predicate& predicate() const { return m_predicate; }
    const std::vector<SortDescriptor>& sortDescriptors() const { return m_sort; }
    int fetchLimit() const { return m_limit; }   // 0: no limit
    int fetchOffset() const { return m_offset; }
    const QStringList& propertiesToFetch() const { return m_properties; }

private:
    QString m_entityName;
    Predicate m_predicate;
    std::vector<SortDescriptor> m_sort;
    int m_limit = 0;
    int m_offset = 0;
    QStringList m_properties;
};

} // namespace tev
