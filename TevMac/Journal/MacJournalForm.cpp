#include "TevMac/Journal/MacJournalForm.h"

#include "TevMac/Journal/MacJournalTextView.h"
#include "TevMac/Kit/MacClosureMenuItem.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace tev {

namespace {

QString journalText(const char* source)
{
    return QCoreApplication::translate("MacJournalForm", source);
}

} // namespace

bool isTonightKind(const QString& kind)
{
    return journalQuestionNumber(kind).has_value();
}

std::optional<QString> promptKind(const QStringList& order, const QSet<QString>& doneKinds, bool pageComplete)
{
    if (pageComplete)
        return std::nullopt;
    for (auto invitation : JournalQuestions::current()) {
        const QString kind = JournalQuestions::rawValue(invitation);
        if (!doneKinds.contains(kind))
            return kind;
    }
    if (order.isEmpty())
        return std::nullopt;
    return order.first();
}

std::optional<int> journalQuestionNumber(const std::optional<QString>& kind)
{
    if (!kind)
        return std::nullopt;
    const auto& current = JournalQuestions::current();
    for (size_t i = 0; i < current.size(); ++i)
        if (JournalQuestions::rawValue(current[i]) == *kind)
            return int(i) + 1;
    return std::nullopt;
}

bool journalCanComplete(const QString& kind, bool hasWords, bool isDone)
{
    return isTonightKind(kind) && hasWords && !isDone;
}

bool tonightKindIsUntouched(const QString& kind, bool changed, bool hasWords)
{
    return isTonightKind(kind) && !changed && !hasWords;
}

std::optional<QString> journalKindStep(const std::optional<QString>& from, int by, const QStringList& order)
{
    if (order.isEmpty())
        return std::nullopt;
    const qsizetype at = from ? order.indexOf(*from) : -1;
    if (at < 0)
        return by < 0 ? order.last() : order.first();
    const qsizetype to = at + by;
    if (to < 0 || to >= order.size())
        return std::nullopt;
    return order.at(to);
}

std::optional<QString> journalFieldKind(const MacJournalField* field, const std::map<QString, MacJournalField*>& fields)
{
    for (const auto& [kind, f] : fields)
        if (f == field)
            return kind;
    return std::nullopt;
}

QString journalQuestionRowLabel(std::optional<int> number, const QString& question)
{
    if (!number)
        return question;
    return journalText("Question %1, %2").arg(*number).arg(question);
}

QString journalDoneCountLine(int done, int of)
{
    return journalText("%1 of %2 done").arg(done).arg(of);
}

QString journalCompletedAnnouncement(const QString& question)
{
    return journalText("Completed %1").arg(question);
}

QString journalCopyTitle(const MacJournalField& field)
{
    return field.kind() == JournalQuestions::marginPromptKind ? journalText("Copy Entry") : journalText("Copy Answer");
}

MacJournalFormModel::Finish completeJournalAnswer(const QString& kind, MacJournalFormModel& model,
                                                  const MacJournalAnnouncer& announce,
                                                  const std::function<void()>& dropTypingFocus)
{
    MacJournalField* field = model.field(kind);
    const QString question = field ? field->question() : QString();
    const auto finish = model.finish(kind);
    if (finish.outcome == MacJournalFormModel::FinishOutcome::refused)
        return finish;
    if (field && announce)
        announce(journalCompletedAnnouncement(question));
    if (finish.outcome != MacJournalFormModel::FinishOutcome::finished || model.finishingKind())
        return finish;
    // Nothing left open: typing leaves the journal.
    if (dropTypingFocus) {
        dropTypingFocus();
    } else if (auto* answer = qobject_cast<MacJournalTextView*>(QApplication::focusWidget())) {
        if (QWidget* window = answer->window())
            window->setFocus(Qt::OtherFocusReason);
        if (answer->hasFocus())
            answer->clearFocus();
    }
    return finish;
}

bool advanceJournalAnswer(const QString& kind, MacJournalFormModel& model, const MacJournalAnnouncer& announce)
{
    MacJournalField* field = model.field(kind);
    if (!field)
        return model.advance(kind);
    const bool wasDone = field->isDone();
    const bool moved = model.advance(kind);
    if (!wasDone && field->isDone() && announce)
        announce(journalCompletedAnnouncement(field->question()));
    return moved;
}

QList<QAction*> journalAnswerMenuItems(MacJournalField& field, MacJournalFormModel& model,
                                       const MacJournalAnnouncer& announce,
                                       const std::function<void(const Uuid&)>& onDeleteAnswer, QObject* parent)
{
    QList<QAction*> items;
    if (journalCanComplete(field.kind(), field.hasWords(), field.isDone())) {
        QPointer<MacJournalFormModel> form(&model);
        const QString kind = field.kind();
        auto* complete = new MacClosureMenuItem(journalText("Complete"), [form, kind, announce] {
            if (form)
                completeJournalAnswer(kind, *form, announce);
        }, parent);
        complete->setObjectName(QStringLiteral("tev.journal.answer.complete"));
        items.append(complete);
    }
    if (const auto id = field.entryId()) {
        const QString words = field.text();
        auto* copy = new MacClosureMenuItem(journalCopyTitle(field), [words] {
            if (auto* clipboard = QGuiApplication::clipboard()) {
                clipboard->clear();
                clipboard->setText(words);
            }
        }, parent);
        copy->setObjectName(QStringLiteral("tev.journal.answer.copy"));
        items.append(copy);
        if (onDeleteAnswer) {
            auto* divider = new QAction(parent);
            divider->setSeparator(true);
            items.append(divider);
            const Uuid entry = *id;
            auto* remove = new MacClosureMenuItem(journalText("Delete Entry…"), [onDeleteAnswer, entry] { onDeleteAnswer(entry); },
                                                  parent);
            remove->setObjectName(QStringLiteral("tev.journal.answer.delete"));
            items.append(remove);
        }
    }
    return items;
}

} // namespace tev
