#pragma once

#include "TevMac/Journal/MacJournalFormModel.h"

#include <QAction>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tev {

// Helpers shared by tonight's question list, the answer card and the Journal page.

// The question a page opens first: none on a complete page, else the first of tonight's five
// not done, else the first of the page's order.
std::optional<QString> promptKind(const QStringList& order, const QSet<QString>& doneKinds, bool pageComplete);
// 1 to 5 for tonight's five questions; none for any other kind.
std::optional<int> journalQuestionNumber(const std::optional<QString>& kind);
bool isTonightKind(const QString& kind);
// Whether Done and "Complete" are offered: tonight's question, words, not done yet.
bool journalCanComplete(const QString& kind, bool hasWords, bool isDone);
bool tonightKindIsUntouched(const QString& kind, bool changed, bool hasWords);
// A step through the order without wrapping; from no kind (or an unknown one) the first or,
// stepping back, the last.
std::optional<QString> journalKindStep(const std::optional<QString>& from, int by, const QStringList& order);
std::optional<QString> journalFieldKind(const MacJournalField* field, const std::map<QString, MacJournalField*>& fields);
QString journalQuestionRowLabel(std::optional<int> number, const QString& question);
QString journalDoneCountLine(int done, int of);
QString journalCompletedAnnouncement(const QString& question);
QString journalCopyTitle(const MacJournalField& field);

// Announces spoken texts (the accessibility announcer in the app, a recorder in tests).
using MacJournalAnnouncer = std::function<void(const QString&)>;

// The Done capsule and the "Complete" items: finishes the answer and announces it. Answers the
// model's outcome; `dropTypingFocus` runs when nothing is left open.
MacJournalFormModel::Finish completeJournalAnswer(const QString& kind, MacJournalFormModel& model,
                                                  const MacJournalAnnouncer& announce,
                                                  const std::function<void()>& dropTypingFocus = {});
// Ctrl+Return in an answer: finishes it when it may be finished, else moves to the next open
// question. True when typing focus went to another question.
bool advanceJournalAnswer(const QString& kind, MacJournalFormModel& model, const MacJournalAnnouncer& announce);

// The answer's own context-menu items: "Complete" when it may be completed; with an entry the
// copy item and, when a delete is given, a divider and "Delete Entry…".
QList<QAction*> journalAnswerMenuItems(MacJournalField& field, MacJournalFormModel& model,
                                       const MacJournalAnnouncer& announce,
                                       const std::function<void(const Uuid&)>& onDeleteAnswer, QObject* parent);

} // namespace tev
