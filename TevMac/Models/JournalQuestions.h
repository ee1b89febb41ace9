#pragma once

#include "Platform/Foundation/Date.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <climits>
#include <optional>
#include <vector>

namespace tev {

// The journal's question vocabulary. The journal store takes these names into its own scope.
namespace JournalQuestions {

// The daily questions, in declaration order.
enum class Invitation { morning, hardest, best, differently, change, forward, grateful };

QString rawValue(Invitation invitation);
std::optional<Invitation> invitationFromRawValue(const QString& text);
QString question(Invitation invitation);
QString placeholder(Invitation invitation);
// The order in which questions are offered.
const std::vector<Invitation>& current();
const QSet<Invitation>& retired();
const QSet<QString>& knownPromptKinds();
std::optional<Invitation> firstUnanswered(const QSet<QString>& answered);
std::optional<Invitation> next(const QString& afterKind, const QSet<QString>& answered);

QString marginQuestion();
inline const QString marginPromptKind = QStringLiteral("mind");
int questionRank(const std::optional<QString>& promptKind, const QHash<QString, int>& ranks, int marginRank);

// What an answer field answers: a daily question or the margin question, on a day.
struct AnswerTarget {
    std::optional<Invitation> invitation; // none: the margin question
    Date day;

    bool operator==(const AnswerTarget&) const = default;
    QString id() const;
};
size_t qHash(const AnswerTarget& target, size_t seed = 0) noexcept;

} // namespace JournalQuestions
} // namespace tev
