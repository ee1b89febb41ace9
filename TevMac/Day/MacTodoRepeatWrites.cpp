#include "TevMac/Day/MacTodoRepeatWrites.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Store/Predicate.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"
#include "TevMac/Store/TodoStore.h"

#include <algorithm>
#include <QHash>

namespace tev {

namespace {

MacTodoSeriesRow repeatWritesSnapshot(const CDTodo& row)
{
    return {*row.id(), row.title().value_or(QString()), row.dueDate().value_or(Date::distantPast()),
            row.markedAsDeleted()};
}

} // namespace

void MacTodoRepeatWrites::revive(TodoStore& store, const Uuid& id)
{
    auto row = store.todoRowIncludingDeleted(id).valueOr(nullptr); // unread: nothing revived
    if (!row || !row->markedAsDeleted())
        return;
    row->setMarkedAsDeleted(false);
    row->setNeedsSync(true);
    stampEdited(*row, Clock::current().now());
    store.manager().save(SaveOrigin::local);
}

namespace {

// Takes back the copies earlier writes laid down. A completed copy, a row that is no copy and a
// copy somebody edited since (here or on another device) keep their work.
void repeatWritesRemoveLaid(TodoStore& store, const MacTodoRepeatWrites& earlier)
{
    for (const Uuid& id : earlier.laid) {
        auto row = store.todoRow(id).valueOr(nullptr); // an unread copy stays
        if (!row || !row->isRecurrenceCopy() || row->isCompleted() || !hasUntouchedStamps(*row))
            continue;
        store.releaseSeriesOccurrence(row);
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
        stampEdited(*row, Clock::current().now());
        store.manager().save(SaveOrigin::local);
    }
}

QString repeatWritesSide(const MacTodoRepeatWrites::Renamed& entry, MacTodoRepeatWrites::Side side)
{
    return side == MacTodoRepeatWrites::Side::was ? entry.was : entry.now;
}

} // namespace

void MacTodoSeriesRow::sortByDay(std::vector<MacTodoSeriesRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const MacTodoSeriesRow& a, const MacTodoSeriesRow& b) {
        if (a.dueDate != b.dueDate)
            return a.dueDate < b.dueDate;
        return a.id.uuidString() < b.id.uuidString();
    });
}

MacTodoRepeatWrites::MacTodoRepeatWrites(const std::vector<MacTodoSeriesRow>& before,
                                         const std::vector<MacTodoSeriesRow>& after)
{
    QHash<Uuid, const MacTodoSeriesRow*> earlier;
    for (const auto& row : before) {
        if (!earlier.contains(row.id))
            earlier.insert(row.id, &row);
    }
    auto sorted = after;
    MacTodoSeriesRow::sortByDay(sorted);
    for (const auto& row : sorted) {
        const auto* was = earlier.value(row.id, nullptr);
        if (!was) {
            if (!row.isDeleted)
                laid.push_back(row.id);
            continue;
        }
        if (row.isDeleted && !was->isDeleted)
            taken.push_back(row.id);
        else if (!row.isDeleted && was->isDeleted)
            laid.push_back(row.id);
        else if (!row.isDeleted && row.title != was->title)
            renamed.push_back({row.id, was->title, row.title});
    }
}

Result<std::vector<MacTodoSeriesRow>> MacTodoRepeatWrites::seriesRows(TodoStore& store, const Uuid& todoId)
{
    const auto found = store.todoRowIncludingDeleted(todoId);
    if (!found)
        return found.error();
    const auto& row = found.value();
    if (!row)
        return std::vector<MacTodoSeriesRow>();
    if (!row->repeatSeries()) {
        if (!row->id())
            return std::vector<MacTodoSeriesRow>();
        return std::vector<MacTodoSeriesRow>{repeatWritesSnapshot(*row)};
    }
    std::vector<MacTodoSeriesRow> rows;
    const auto members = repository::rowsOf<CDTodo>(
        store.context(), CDTodo::fetchRequest().where(Predicate::equals(QStringLiteral("repeatSeries"), *row->repeatSeries())));
    if (!members)
        return members.error();
    for (const auto& member : members.value()) {
        if (member->id())
            rows.push_back(repeatWritesSnapshot(*member));
    }
    return rows;
}

Result<MacTodoRepeatWrites> MacTodoRepeatWrites::between(const Result<std::vector<MacTodoSeriesRow>>& before,
                                                         const Result<std::vector<MacTodoSeriesRow>>& after)
{
    if (!before)
        return before.error();
    if (!after)
        return after.error();
    return MacTodoRepeatWrites(before.value(), after.value());
}

Result<MacTodoRepeatWrites> MacTodoRepeatWrites::apply(TodoStore& store, const TodoRepeatChoice& choice,
                                                       const Uuid& todoId,
                                                       const std::optional<MacTodoRepeatWrites>& undoing)
{
    const auto before = seriesRows(store, todoId);
    if (!before)
        return before.error();
    switch (choice.kind) {
    case TodoRepeatChoice::Kind::other:
        return MacTodoRepeatWrites();
    case TodoRepeatChoice::Kind::never:
        store.stopSeries(todoId);
        if (undoing) {
            repeatWritesRemoveLaid(store, *undoing);
            for (const Uuid& id : undoing->taken)
                revive(store, id);
        }
        break;
    case TodoRepeatChoice::Kind::weekly:
    case TodoRepeatChoice::Kind::monthly: {
        const auto found = store.todoRow(todoId);
        if (!found)
            return found.error();
        if (undoing)
            repeatWritesRemoveLaid(store, *undoing);
        const auto& row = found.value();
        if (!row || !row->dueDate())
            break;
        const Date due = *row->dueDate();
        const auto day = civilDayInCurrentZone(due);
        if (!day)
            break;
        store.setRepeatRule(*choice.rule(*day), todoId);
        if (!undoing)
            break;
        for (const Uuid& id : undoing->taken) {
            const auto was = std::find_if(before->begin(), before->end(),
                                          [&id](const MacTodoSeriesRow& r) { return r.id == id; });
            if (was != before->end() && was->dueDate <= due)
                revive(store, id);
        }
        break;
    }
    }
    return between(before, seriesRows(store, todoId));
}

std::vector<std::pair<Uuid, QString>> MacTodoRepeatWrites::titlesToWrite(TodoStore& store,
                                                                         const std::vector<Renamed>& renamed,
                                                                         Side expecting, Side writing)
{
    std::vector<std::pair<Uuid, QString>> titles;
    for (const auto& entry : renamed) {
        const auto row = store.todoRow(entry.id).valueOr(nullptr); // an unread row is left alone
        if (row && row->title() && *row->title() == repeatWritesSide(entry, expecting))
            titles.emplace_back(entry.id, repeatWritesSide(entry, writing));
    }
    return titles;
}

void MacTodoRepeatWrites::writeTitles(TodoStore& store, const std::vector<std::pair<Uuid, QString>>& titles,
                                      const Uuid& editedTodo)
{
    bool changed = false;
    for (const auto& [id, title] : titles) {
        auto row = store.todoRow(id).valueOr(nullptr); // an unread row is left alone
        if (!row || (row->title() && *row->title() == title))
            continue;
        row->setTitle(title);
        if (id == editedTodo)
            stampEdited(*row, Clock::current().now());
        else
            nudgeLastModified(*row, Clock::current().now());
        row->setNeedsSync(true);
        changed = true;
    }
    if (changed)
        store.manager().save(SaveOrigin::local);
}

TodoRepeatChoice MacTodoRepeatWrites::seriesChoice(TodoStore& store, const Uuid& todoId)
{
    return TodoRepeatChoice::fromRule(store.repeatRule(todoId));
}

bool MacTodoRepeatWrites::seriesHolds(TodoStore& store, const TodoRepeatChoice& expected, const Uuid& todoId)
{
    // An unread to-do does not hold: the step beeps and changes nothing.
    return store.todoRow(todoId).valueOr(nullptr) && seriesChoice(store, todoId) == expected;
}

WordsWritten WordsWritten::write(TodoStore& store, const std::optional<QString>& title,
                                 const std::optional<QString>& notes, const Uuid& todoId)
{
    const auto row = store.todoRow(todoId).valueOr(nullptr); // gone or unread: nothing written
    if (!row)
        return {};
    const Todo current = TodoStore::todoValue(*row);
    QString newTitle = title ? title->trimmed() : QString();
    if (newTitle.isEmpty())
        newTitle = current.title;
    WordsWritten words;
    std::optional<QString> newNotes = current.notes;
    if (notes) {
        const QString trimmed = notes->trimmed();
        newNotes = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        if (newNotes != current.notes)
            words.notes = Notes{current.notes, newNotes};
    }
    if (newTitle == current.title && !words.notes)
        return {};
    const auto before = MacTodoRepeatWrites::seriesRows(store, todoId);
    if (!before)
        return {};
    store.updateTodo(todoId, newTitle, newNotes, current.dueDate);
    // Unread afterwards, the renamed copies are not known: undo then puts back the notes only.
    words.renamed = MacTodoRepeatWrites::between(before, MacTodoRepeatWrites::seriesRows(store, todoId))
                        .valueOr(MacTodoRepeatWrites())
                        .renamed;
    return words;
}

void WordsWritten::restore(TodoStore& store, const WordsWritten& words, bool undoing, const Uuid& todoId)
{
    using Side = MacTodoRepeatWrites::Side;
    MacTodoRepeatWrites::writeTitles(store,
                                     MacTodoRepeatWrites::titlesToWrite(store, words.renamed,
                                                                        undoing ? Side::now : Side::was,
                                                                        undoing ? Side::was : Side::now),
                                     todoId);
    if (!words.notes)
        return;
    const auto row = store.todoRow(todoId).valueOr(nullptr); // gone or unread: nothing written
    if (!row)
        return;
    const Todo current = TodoStore::todoValue(*row);
    const auto target = undoing ? words.notes->was : words.notes->now;
    if (current.notes != target)
        store.updateTodo(todoId, current.title, target, current.dueDate);
}

std::optional<std::pair<QString, QString>> repeatSetRecord(const TodoRepeatChoice& choice, Date day)
{
    if (choice.kind != TodoRepeatChoice::Kind::weekly && choice.kind != TodoRepeatChoice::Kind::monthly)
        return std::nullopt;
    const auto start = civilDayInCurrentZone(day);
    if (!start)
        return std::nullopt;
    const auto rule = choice.rule(*start);
    const auto name = TodoRepeatChoice::fromRule(rule).analyticsName(*start);
    return std::pair<QString, QString>(rule->every, name.value_or(QStringLiteral("other")));
}

} // namespace tev
