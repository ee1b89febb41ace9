#include "TevMac/Models/QuitHabitEdit.h"

#include "TevMac/Models/ModelText.h"

namespace tev {

QuitHabitEdit QuitHabitEdit::between(const QuitHabitDraft& opened, const QuitHabitDraft& current,
                                     const QuitLogic::Boundary& boundary)
{
    QuitHabitEdit edit;
    if (current.name != opened.name)
        edit.name = current.name;
    if (current.since != opened.since)
        edit.since = QuitLogic::BoundaryMove{boundary, current.since};
    if (opened.why && !current.why)
        edit.why = std::optional<QString>();
    else if (current.why && current.why != opened.why)
        edit.why = current.why;
    return edit;
}

std::optional<QuitStartOver> QuitStartOverFlow::choice() const
{
    if (!carried)
        return std::nullopt;
    QuitStartOver out;
    out.moment = *carried;
    const QString lesson = words.trimmed();
    if (!lesson.isEmpty())
        out.lesson = lesson;
    out.happenedEarlier = happenedEarlier;
    return out;
}

namespace QuitHabitText {
// Each text is looked up once per process.
#define TEV_TEXT(name, text)                                                    \
    QString name()                                                              \
    {                                                                           \
        static const QString value = ModelText::localized(QStringLiteral(text)); \
        return value;                                                           \
    }
TEV_TEXT(newerVersion, "This habit was saved by a newer version of Tev. Update Tev to see its count here.")
TEV_TEXT(whyTitle, "Why I’m quitting")
TEV_TEXT(triesTitle, "Tries")
TEV_TEXT(whyQuestion, "Why are you quitting?")
TEV_TEXT(lessonQuestion, "What will help next time?")
TEV_TEXT(whyPlaceholder, "I’m quitting because…")
TEV_TEXT(lessonPlaceholder, "Next time, I’ll…")
TEV_TEXT(editHabit, "Edit Habit")
TEV_TEXT(startOver, "Start over")
TEV_TEXT(startOverMenuItem, "Start Over…")
TEV_TEXT(unarchive, "Unarchive")
TEV_TEXT(deleteTitle, "Delete this habit?")
TEV_TEXT(deleteMessage, "Its count, its tries and what you wrote go with it.")
#undef TEV_TEXT
} // namespace QuitHabitText

} // namespace tev
