#include "TevMac/Models/JournalQuestions.h"

#include "Platform/Foundation/Json.h"
#include "TevMac/Models/ModelText.h"

namespace tev::JournalQuestions {

namespace {

struct Row {
    const char* raw;
    const char* question;
    const char* placeholder;
};

const Row rows[] = {
    {"morning", "What’s one thing you’re excited for today?", "I’m excited for…"},
    {"hardest", "What was the hardest part of your day?", "The hardest part of my day was…"},
    {"best", "What was the best part of your day?", "The best part of my day was…"},
    {"differently", "What’s one thing you would have done differently today?",
     "One thing I would have done differently today is…"},
    {"change", "What’s one thing you want to do differently going forward?", "Going forward, I want to…"},
    {"forward", "What’s one thing you’re looking forward to?", "One thing I’m looking forward to is…"},
    {"grateful", "What’s one thing you’re grateful for?", "One thing I’m grateful for is…"},
};

} // namespace

QString rawValue(Invitation invitation)
{
    return QString::fromLatin1(rows[int(invitation)].raw);
}

std::optional<Invitation> invitationFromRawValue(const QString& text)
{
    for (int i = 0; i < 7; ++i)
        if (text == QLatin1String(rows[i].raw))
            return Invitation(i);
    return std::nullopt;
}

QString question(Invitation invitation)
{
    return ModelText::localized(QString::fromUtf8(rows[int(invitation)].question));
}

QString placeholder(Invitation invitation)
{
    return ModelText::localized(QString::fromUtf8(rows[int(invitation)].placeholder));
}

const std::vector<Invitation>& current()
{
    static const std::vector<Invitation> order{Invitation::hardest, Invitation::best, Invitation::differently,
                                               Invitation::forward, Invitation::grateful};
    return order;
}

const QSet<Invitation>& retired()
{
    static const QSet<Invitation> set{Invitation::morning, Invitation::change};
    return set;
}

const QSet<QString>& knownPromptKinds()
{
    static const QSet<QString> kinds = [] {
        QSet<QString> out;
        for (const Row& row : rows)
            out.insert(QString::fromLatin1(row.raw));
        return out;
    }();
    return kinds;
}

std::optional<Invitation> firstUnanswered(const QSet<QString>& answered)
{
    for (Invitation invitation : current())
        if (!answered.contains(rawValue(invitation)))
            return invitation;
    return std::nullopt;
}

std::optional<Invitation> next(const QString& afterKind, const QSet<QString>& answered)
{
    const std::vector<Invitation>& order = current();
    const std::optional<Invitation> after = invitationFromRawValue(afterKind);
    auto at = after ? std::find(order.begin(), order.end(), *after) : order.end();
    if (at == order.end())
        return firstUnanswered(answered);
    const size_t n = size_t(at - order.begin());
    for (size_t step = 1; step < order.size(); ++step) {
        const Invitation candidate = order[(n + step) % order.size()];
        if (!answered.contains(rawValue(candidate)))
            return candidate;
    }
    return std::nullopt;
}

QString marginQuestion()
{
    static const QString text = ModelText::localized(QStringLiteral("Anything else on your mind?"));
    return text;
}

int questionRank(const std::optional<QString>& promptKind, const QHash<QString, int>& ranks, int marginRank)
{
    if (!promptKind)
        return INT_MAX;
    if (ranks.contains(*promptKind))
        return ranks.value(*promptKind);
    if (*promptKind == marginPromptKind)
        return marginRank;
    return INT_MAX;
}

QString AnswerTarget::id() const
{
    const QString prefix = invitation ? rawValue(*invitation) : QStringLiteral("margin");
    return prefix + u'-' + Json::doubleDescription(day.secondsSince2001());
}

size_t qHash(const AnswerTarget& target, size_t seed) noexcept
{
    seed = ::qHash(target.invitation ? 0 : 1, seed);
    if (target.invitation)
        seed = ::qHash(rawValue(*target.invitation), seed);
    return ::qHash(target.day.secondsSince2001(), seed);
}

} // namespace tev::JournalQuestions
