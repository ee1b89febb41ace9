#include "TevMac/Sync/HabitCompletionSyncService.h"

#include "BackendClient/BackendClient.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/HabitCompletionRepository.h"


namespace tev {

HabitCompletionSyncService::HabitCompletionSyncService(CoreDataManager& manager, QObject* parent)
    : SideTrackSyncService(manager, QString::fromLatin1(NotificationNames::HabitCompletionsChanged),
                           CursorField{[](const CDUserProfile& p) { return p.habitCompletionsCursor(); },
                                       [](CDUserProfile& p, const QString& c) { p.setHabitCompletionsCursor(c); }},
                           parent)
{
}

std::optional<Date> HabitCompletionSyncService::readCompletionDate(const QString& text)
{
    const Calendar calendar = Calendar::current();
    const auto date = readSideTrackDay(text, calendar);
    if (!date)
        return std::nullopt;
    return calendar.startOfDay(*date);
}

QString HabitCompletionSyncService::dayText(Date day)
{
    const auto parts = Calendar::current().dateComponents(day);
    return QString::asprintf("%04d-%02d-%02d", parts.year.value_or(0), parts.month.value_or(0), parts.day.value_or(0));
}

QCoro::Task<Result<SideTrackSyncService::Page>> HabitCompletionSyncService::pullPage(QString since, int limit,
                                                                                     CancellationToken token)
{
    if (!m_client)
        co_return notSignedIn();
    const auto response = co_await replyOf(m_client->pullHabitCompletions(since, limit, token), token);
    if (!response)
        co_return response.error();
    std::vector<std::pair<const HabitCompletionRow*, Date>> valid;
    for (const auto& row : response->completions)
        if (const auto day = readCompletionDate(row.completionDate))
            valid.emplace_back(&row, *day);
    Page page{false, response->nextTimestamp, response->hasMore};
    std::vector<std::pair<Uuid, Date>> keys;
    for (const auto& [row, day] : valid)
        keys.emplace_back(row->habitId, day);
    HabitCompletionRepository repository(manager());
    if (auto index = HabitCompletionPageIndex::make(manager(), keys)) {
        for (const auto& [row, day] : valid) {
            const bool changed = row->completed ? repository.insertHabitCompletion(row->habitId, day, *index)
                                                : repository.deleteHabitCompletionRows(row->habitId, day, *index);
            page.changedRows = page.changedRows || changed;
        }
    }
    co_return page;
}

Result<std::vector<HabitCompletionSyncService::Pending>> HabitCompletionSyncService::collectPending()
{
    HabitCompletionRepository repository(manager());
    std::vector<Pending> pending;
    const auto add = [&](const std::vector<Row<CDHabitCompletion>>& rows, bool removal) {
        for (const auto& row : rows) {
            if (!row->id() || !row->habitId() || !row->date())
                continue;
            pending.push_back(Pending{*row->id(), {*row->habitId(), dayText(*row->date()), !removal}, removal,
                                      row->createdAt().value_or(Date::now())});
        }
    };
    auto dirty = repository.dirtyHabitCompletionRows();
    if (!dirty)
        return dirty.error();
    auto removals = repository.pendingHabitCompletionDeletes();
    if (!removals)
        return removals.error();
    add(dirty.value(), false);
    add(removals.value(), true);
    return pending;
}

std::vector<std::pair<HabitCompletionSyncService::Pending, std::vector<HabitCompletionSyncService::Pending>>>
HabitCompletionSyncService::settle(const std::vector<Pending>& pending)
{
    return settleByKey(
        pending, [](const Pending& p) { return p.entry.habitId.uuidString() + u'|' + p.entry.completionDate; },
        [](const Pending& current, const Pending& later) {
            return later.createdAt > current.createdAt
                || (later.createdAt == current.createdAt && later.isLocalDeletion && !current.isLocalDeletion);
        });
}

void HabitCompletionSyncService::acknowledge(const Pending& change)
{
    HabitCompletionRepository repository(manager());
    auto row = repository.habitCompletionRow(change.localId).valueOr(nullptr);
    if (!row)
        return;
    if (change.isLocalDeletion)
        manager().viewContext().deleteObject(row);
    else if (!row->markedAsDeleted())
        row->setNeedsSync(false);
}

QCoro::Task<Result<int>> HabitCompletionSyncService::commitPending(CancellationToken token)
{
    const auto collected = collectPending();
    if (!collected)
        co_return collected.error();
    const auto chosen = settle(collected.value());
    if (chosen.empty())
        co_return 0;
    if (!m_client)
        co_return notSignedIn();
    // Removals first, then check-ins; no batch mixes them.
    std::vector<const std::pair<Pending, std::vector<Pending>>*> ordered;
    for (bool removals : {true, false})
        for (const auto& item : chosen)
            if (item.first.isLocalDeletion == removals)
                ordered.push_back(&item);
    const std::size_t batchSize = std::size_t(std::max(1, config().commitBatchSize));
    int committed = 0;
    for (std::size_t start = 0; start < ordered.size();) {
        const bool removals = ordered[start]->first.isLocalDeletion;
        std::size_t end = start;
        HabitCompletionsCommitRequest request;
        while (end < ordered.size() && end - start < batchSize && ordered[end]->first.isLocalDeletion == removals)
            request.completions.push_back(ordered[end++]->first.entry);
        const auto reply = co_await replyOf(m_client->commitHabitCompletions(request, token), token);
        if (!reply)
            co_return reply.error();
        for (std::size_t i = start; i < end; ++i) {
            acknowledge(ordered[i]->first);
            for (const auto& superseded : ordered[i]->second)
                acknowledge(superseded);
        }
        batchAccepted(int(end - start));
        committed += int(end - start);
        start = end;
    }
    co_return committed;
}

} // namespace tev
