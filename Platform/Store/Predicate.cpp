#include "Platform/Store/Predicate.h"

#include "Platform/Store/EntityDescription.h"

namespace tev {

struct Predicate::Node {
    enum class Kind { True, Compare, Null, NotNull, In, BeginsWith, Contains, EqualsNoCase, And, Or, Not };
    Kind kind = Kind::True;
    QString key;
    Op op = Op::Equal;
    StoreValue value;
    std::vector<StoreValue> values;
    QString text;
    bool caseInsensitive = false;
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
};

namespace {

using Node = Predicate::Node;

std::shared_ptr<Node> makeNode(Node::Kind kind)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    return node;
}

QString likeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString quoted(const QString& key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

const char* opText(Predicate::Op op)
{
    switch (op) {
    case Predicate::Op::Equal: return "=";
    case Predicate::Op::NotEqual: return "<>";
    case Predicate::Op::Less: return "<";
    case Predicate::Op::LessOrEqual: return "<=";
    case Predicate::Op::Greater: return ">";
    case Predicate::Op::GreaterOrEqual: return ">=";
    }
    return "=";
}

bool compileNode(const Node& node, const EntityDescription& entity, QString& sql, std::vector<StoreValue>& binds,
                 QString& error)
{
    auto checkKey = [&](const QString& key) {
        if (entity.attributeIndex(key) < 0) {
            error = QStringLiteral("%1 has no attribute \"%2\"").arg(entity.name(), key);
            return false;
        }
        return true;
    };
    switch (node.kind) {
    case Node::Kind::True:
        sql += QStringLiteral("1");
        return true;
    case Node::Kind::Compare:
        if (!checkKey(node.key))
            return false;
        if (node.value.isNull()) {
            if (node.op == Predicate::Op::Equal)
                sql += quoted(node.key) + QStringLiteral(" IS NULL");
            else if (node.op == Predicate::Op::NotEqual)
                sql += quoted(node.key) + QStringLiteral(" IS NOT NULL");
            else
                sql += QStringLiteral("0"); // ordering against nil matches nothing
            return true;
        }
        if (node.op == Predicate::Op::NotEqual) // nil differs from every value
            sql += QStringLiteral("(") + quoted(node.key) + QStringLiteral(" IS NULL OR ") + quoted(node.key)
                + QStringLiteral(" <> ?)");
        else
            sql += quoted(node.key) + QLatin1Char(' ') + QLatin1String(opText(node.op)) + QStringLiteral(" ?");
        binds.push_back(node.value);
        return true;
    case Node::Kind::Null:
    case Node::Kind::NotNull:
        if (!checkKey(node.key))
            return false;
        sql += quoted(node.key) + (node.kind == Node::Kind::Null ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        return true;
    case Node::Kind::In: {
        if (!checkKey(node.key))
            return false;
        if (node.values.empty()) {
            sql += QStringLiteral("0");
            return true;
        }
        sql += quoted(node.key) + QStringLiteral(" IN (");
        for (size_t i = 0; i < node.values.size(); ++i) {
            sql += i ? QStringLiteral(",?") : QStringLiteral("?");
            binds.push_back(node.values[i]);
        }
        sql += QLatin1Char(')');
        return true;
    }
    case Node::Kind::BeginsWith:
    case Node::Kind::Contains: {
        if (!checkKey(node.key))
            return false;
        QString pattern = likeEscaped(node.text);
        pattern = node.kind == Node::Kind::BeginsWith ? pattern + QLatin1Char('%')
                                                      : QLatin1Char('%') + pattern + QLatin1Char('%');
        if (node.caseInsensitive) {
            // LIKE folds ASCII case only; lower() on both sides covers the rest of Latin text.
            sql += QStringLiteral("lower(") + quoted(node.key) + QStringLiteral(") LIKE lower(?) ESCAPE '\\'");
        } else {
            // Case-sensitive prefix/containment without LIKE's ASCII folding.
            if (node.kind == Node::Kind::BeginsWith) {
                sql += QStringLiteral("substr(") + quoted(node.key) + QStringLiteral(", 1, length(?)) = ?");
                binds.push_back(node.text);
                binds.push_back(node.text);
                return true;
            }
            sql += QStringLiteral("instr(") + quoted(node.key) + QStringLiteral(", ?) > 0");
            binds.push_back(node.text);
            return true;
        }
        binds.push_back(pattern);
        return true;
    }
    case Node::Kind::EqualsNoCase:
        if (!checkKey(node.key))
            return false;
        sql += QStringLiteral("lower(") + quoted(node.key) + QStringLiteral(") = lower(?)");
        binds.push_back(node.text);
        return true;
    case Node::Kind::And:
    case Node::Kind::Or:
        sql += QLatin1Char('(');
        if (!compileNode(*node.left, entity, sql, binds, error))
            return false;
        sql += node.kind == Node::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        if (!compileNode(*node.right, entity, sql, binds, error))
            return false;
        sql += QLatin1Char(')');
        return true;
    case Node::Kind::Not:
        sql += QStringLiteral("NOT (");
        if (!compileNode(*node.left, entity, sql, binds, error))
            return false;
        sql += QLatin1Char(')');
        return true;
    }
    return false;
}

QString nodeText(const Node& node)
{
    switch (node.kind) {
    case Node::Kind::True: return QStringLiteral("TRUEPREDICATE");
    case Node::Kind::Compare: return node.key + QLatin1Char(' ') + QLatin1String(opText(node.op)) + QLatin1Char(' ') + node.value.debugText();
    case Node::Kind::Null: return node.key + QStringLiteral(" == nil");
    case Node::Kind::NotNull: return node.key + QStringLiteral(" != nil");
    case Node::Kind::In: return node.key + QStringLiteral(" IN <%1 values>").arg(node.values.size());
    case Node::Kind::BeginsWith: return node.key + QStringLiteral(" BEGINSWITH \"") + node.text + QLatin1Char('"');
    case Node::Kind::Contains: return node.key + QStringLiteral(" CONTAINS \"") + node.text + QLatin1Char('"');
    case Node::Kind::EqualsNoCase: return node.key + QStringLiteral(" ==[c] \"") + node.text + QLatin1Char('"');
    case Node::Kind::And: return QLatin1Char('(') + nodeText(*node.left) + QStringLiteral(" AND ") + nodeText(*node.right) + QLatin1Char(')');
    case Node::Kind::Or: return QLatin1Char('(') + nodeText(*node.left) + QStringLiteral(" OR ") + nodeText(*node.right) + QLatin1Char(')');
    case Node::Kind::Not: return QStringLiteral("NOT ") + nodeText(*node.left);
    }
    return {};
}

} // namespace

Predicate::Predicate() : m_node(makeNode(Node::Kind::True)) {}

Predicate Predicate::compare(const QString& key, Op op, StoreValue value)
{
    auto node = makeNode(Node::Kind::Compare);
    node->key = key;
    node->op = op;
    node->value = std::move(value);
    return Predicate(std::move(node));
}

Predicate Predicate::isNull(const QString& key)
{
    auto node = makeNode(Node::Kind::Null);
    node->key = key;
    return Predicate(std::move(node));
}

Predicate Predicate::isNotNull(const QString& key)
{
    auto node = makeNode(Node::Kind::NotNull);
    node->key = key;
    return Predicate(std::move(node));
}

Predicate Predicate::in(const QString& key, std::vector<StoreValue> values)
{
    auto node = makeNode(Node::Kind::In);
    node->key = key;
    node->values = std::move(values);
    return Predicate(std::move(node));
}

Predicate Predicate::beginsWith(const QString& key, const QString& prefix, bool caseInsensitive)
{
    auto node = makeNode(Node::Kind::BeginsWith);
    node->key = key;
    node->text = prefix;
    node->caseInsensitive = caseInsensitive;
    return Predicate(std::move(node));
}

Predicate Predicate::contains(const QString& key, const QString& text, bool caseInsensitive)
{
    auto node = makeNode(Node::Kind::Contains);
    node->key = key;
    node->text = text;
    node->caseInsensitive = caseInsensitive;
    return Predicate(std::move(node));
}

Predicate Predicate::equalsIgnoringCase(const QString& key, const QString& text)
{
    auto node = makeNode(Node::Kind::EqualsNoCase);
    node->key = key;
    node->text = text;
    return Predicate(std::move(node));
}

Predicate Predicate::operator&&(const Predicate& other) const
{
    if (matchesAll())
        return other;
    if (other.matchesAll())
        return *this;
    auto node = makeNode(Node::Kind::And);
    node->left = m_node;
    node->right = other.m_node;
    return Predicate(std::move(node));
}

Predicate Predicate::operator||(const Predicate& other) const
{
    auto node = makeNode(Node::Kind::Or);
    node->left = m_node;
    node->right = other.m_node;
    return Predicate(std::move(node));
}

Predicate Predicate::negated() const
{
    auto node = makeNode(Node::Kind::Not);
    node->left = m_node;
    return Predicate(std::move(node));
}

bool Predicate::matchesAll() const
{
    return m_node->kind == Node::Kind::True;
}

bool Predicate::compile(const EntityDescription& entity, QString& sql, std::vector<StoreValue>& binds, QString& error) const
{
    return compileNode(*m_node, entity, sql, binds, error);
}

QString Predicate::debugText() const
{
    return nodeText(*m_node);
}

} // namespace tev
