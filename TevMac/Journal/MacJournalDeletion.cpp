#include "TevMac/Journal/MacJournalDeletion.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Models/JournalQuestions.h"
#include "TevMac/Store/OpenDay.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tev {

namespace {

QString deletionText(const char* source)
{
    return QCoreApplication::translate("MacJournalDeletion", source);
}

void beep(const MacJournalDeletion& context)
{
    if (context.beep)
        context.beep();
}

// Tonight's form, when it shows the entry's day.
MacJournalFormModel* formOfDay(const MacJournalDeletion& context, Date day)
{
    MacJournalFormModel* form = context.store ? context.store->liveForm() : nullptr;
    if (!form || !Calendar::current().isDate(form->day(), day))
        return nullptr;
    return form;
}

bool isAnswerKind(const std::optional<QString>& kind)
{
    if (!kind)
        return false;
    return JournalQuestions::invitationFromRawValue(*kind).has_value() || *kind == JournalQuestions::marginPromptKind;
}

} // namespace

QString journalDeleteMessage(const JournalStore& store, const JournalEntryListItem& item)
{
    return store.deleteConfirmation(item.id);
}

bool journalConfirmDelete(QWidget* parent, const QString& message)
{
    QMessageBox box(parent ? parent->window() : nullptr);
    box.setWindowTitle(deletionText("Delete entry?"));
    box.setText(deletionText("Delete entry?"));
    box.setInformativeText(message);
    box.setIcon(QMessageBox::Warning);
    box.setWindowModality(Qt::WindowModal);
    box.setObjectName(QStringLiteral("tev.journal.deleteConfirm"));
    QPushButton* cancel = box.addButton(deletionText("Cancel"), QMessageBox::RejectRole);
    QPushButton* remove = box.addButton(deletionText("Delete"), QMessageBox::DestructiveRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    cancel->setFocus();
    box.exec();
    return box.clickedButton() == remove;
}

bool deleteJournalEntryAgain(const JournalEntryListItem& item, const MacJournalDeletion& context)
{
    if (!context.store || !context.store->markEntryDeleted(item.id))
        return false;
    if (MacJournalFormModel* form = formOfDay(context, item.date))
        form->entryWasDeleted(item.id);
    return true;
}

bool deleteJournalEntry(const JournalEntryListItem& item, UndoManager* undo, const MacJournalDeletion& context)
{
    // Only a live row that was deleted here can be brought back: a row already gone (deleted
    // on another device) or one that could not be read registers nothing.
    if (!deleteJournalEntryAgain(item, context)) {
        beep(context);
        return false;
    }
    if (!undo)
        return true;
    const std::optional<MacSection> section = context.section ? context.section() : MacSections::forKeyWindow();
    registerReversibleUndo<JournalEntryListItem>(
        undo, deletionText("Delete"), section, item,
        [context](JournalEntryListItem entry) {
            restoreJournalAnswer(entry, context);
            return entry;
        },
        [context](JournalEntryListItem entry) {
            deleteJournalEntryAgain(entry, context);
            return entry;
        });
    return true;
}

bool restoreJournalAnswer(const JournalEntryListItem& item, const MacJournalDeletion& context)
{
    if (!context.store || !context.entries || !context.manager)
        return false;
    const Calendar calendar = Calendar::current();
    const Date openDay = calendar.startOfDay(context.openDay ? context.openDay() : currentOpenDay());
    // An answer of the open day whose question was answered again stays deleted.
    if (calendar.isDate(item.date, openDay) && isAnswerKind(item.promptKind)) {
        MacJournalFormModel* form = formOfDay(context, item.date);
        const bool formHoldsWords = form && form->endSittingReportingWords(*item.promptKind);
        if (formHoldsWords || context.store->latestEntry(item.date, *item.promptKind)) {
            beep(context);
            return false;
        }
    }
    if (!restoreDeletedJournalEntry(*context.entries, *context.manager, item.id)) {
        beep(context);
        return false;
    }
    context.store->reload();
    return true;
}

} // namespace tev
