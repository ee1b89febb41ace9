#include "TevMac/Store/QuitHabitRecords.h"

#include "TevMac/Store/HabitRepository.h"
#include "TevMac/Store/GoalHabitRowValues.h"

#include <algorithm>

namespace tev {

namespace {

std::optional<QString> trimmedOrNone(const std::optional<QString>& words)
{
    if (!words)
        return std::nullopt;
    const QString trimmed = words->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

Date laterOf(Date a, Date b)
{
    return a > b ? a : b;
}

} // namespace

// A row that cannot be read is written as none is: nothing changes.
Row<CDHabit> QuitHabitRecords::liveRow(const Uuid& habitId)
{
    return HabitRepository(m_manager).habitRow(habitId).valueOr(nullptr);
}

Row<CDHabit> QuitHabitRecords::anyRow(const Uuid& habitId)
{
    return HabitRepository(m_manager).habitRowIncludingDeleted(habitId).valueOr(nullptr);
}

std::optional<QuitHabitRecords::Loaded> QuitHabitRecords::loadRecord(const Uuid& habitId)
{
    auto row = liveRow(habitId);
    if (!row)
        return std::nullopt;
    const auto bytes = row->quitJSON();
    if (!bytes)
        return std::nullopt;
    auto state = QuitState::fromJson(bytes);
    if (!state || !state->asRecord())
        return std::nullopt;
    return Loaded{row, *state->asRecord()};
}

bool QuitHabitRecords::storeQuitRecord(const QuitRecord& record, CDHabit& row, Date now)
{
    const auto bytes = record.encoded();
    if (!bytes)
        return false;
    row.setQuitJSON(*bytes);
    row.setLastModified(now);
    row.setNeedsSync(true);
    return m_manager.save(SaveOrigin::local);
}

Habit QuitHabitRecords::createQuitHabit(const QuitHabitDraft& draft, Date now)
{
    const Date setStamp = now.roundedDownToSecond();
    const Date start = (draft.since < now ? draft.since : now).roundedDownToSecond();
    const auto why = trimmedOrNone(draft.why);

    QuitRecord record;
    record.since = QuitSince{start, setStamp, {}};
    record.slips = QuitRecord::normalizedSlips({});
    if (why) {
        record.whyWords = QuitWords::text(*why);
        record.whySet = setStamp;
    }

    Habit habit;
    habit.id = Uuid::create();
    habit.title = draft.name.trimmed();
    habit.createdAt = now;
    habit.lastModified = now;
    habit.sortOrder = 0; // the insert gives it the next free place
    habit.quit = record;
    HabitRepository(m_manager).insertHabit(habit);
    if (auto row = liveRow(habit.id))
        return repository::habitValue(*row);
    return habit;
}

std::optional<std::pair<Habit, Uuid>> QuitHabitRecords::startQuitHabitOver(const Uuid& habitId, Date moment,
                                                                            const std::optional<QString>& lesson, Date now)
{
    auto loaded = loadRecord(habitId);
    if (!loaded)
        return std::nullopt;
    QuitRecord record = loaded->record;
    const Date created = loaded->row->createdAt().value_or(now);
    const auto attempts = QuitLogic::attempts(record, created);
    const Date currentStart = attempts.empty() ? created : attempts.back().start;

    const Date nowSecond = now.roundedDownToSecond();
    Date setStamp = nowSecond;
    const auto live = record.liveSlips();
    if (!live.empty()) {
        Date latest = live.front().atSet;
        for (const auto& slip : live)
            latest = laterOf(latest, slip.atSet);
        setStamp = laterOf(latest.addingSeconds(1), nowSecond);
    }
    const auto words = trimmedOrNone(lesson);

    QuitSlip slip;
    slip.id = Uuid::create();
    slip.at = laterOf(currentStart, moment).roundedDownToSecond();
    slip.atSet = setStamp;
    if (words) {
        slip.lessonWords = QuitWords::text(*words);
        slip.lessonSet = setStamp;
    }
    auto entries = record.slips;
    entries.push_back(QuitSlipEntry{slip});
    record.slips = QuitRecord::normalizedSlips(entries);
    storeQuitRecord(record, *loaded->row, now);
    return std::make_pair(repository::habitValue(*loaded->row), slip.id);
}

std::optional<Habit> QuitHabitRecords::editQuitHabit(const Uuid& habitId, const QuitHabitEdit& edit, Date now)
{
    auto loaded = loadRecord(habitId);
    if (!loaded)
        return std::nullopt;
    const QuitRecord original = loaded->record;
    QuitRecord record = original;
    const Date created = loaded->row->createdAt().value_or(now);
    if (edit.since)
        record = record.moving(*edit.since, created, now);
    if (edit.why)
        record = record.settingWhy(*edit.why, now);
    const QString name = edit.name.value_or(QString()).trimmed();
    if (!name.isEmpty() && loaded->row->title() != name) {
        loaded->row->setTitle(name);
        storeQuitRecord(record, *loaded->row, now);
    } else if (!(record == original)) {
        storeQuitRecord(record, *loaded->row, now);
    }
    return repository::habitValue(*loaded->row);
}

std::optional<Habit> QuitHabitRecords::writeQuitSlipLesson(const Uuid& habitId, const Uuid& slipId,
                                                           const std::optional<QString>& lesson, Date now)
{
    auto loaded = loadRecord(habitId);
    if (!loaded)
        return std::nullopt;
    QuitRecord record = loaded->record;
    auto entry = std::find_if(record.slips.begin(), record.slips.end(),
                              [&](const QuitSlipEntry& e) { return e.slip() && e.slip()->id == slipId; });
    if (entry != record.slips.end()) {
        QuitSlip& slip = *entry->slip();
        const bool leftAlone = slip.deleted || slip.extras.count(QStringLiteral("deleted"));
        const auto wanted = trimmedOrNone(lesson);
        const std::optional<QString> current =
            slip.lessonWords && slip.lessonWords->asText() ? std::optional<QString>(*slip.lessonWords->asText()) : std::nullopt;
        if (!leftAlone && wanted != current) {
            const Date nowSecond = now.roundedDownToSecond();
            const Date stamp = slip.lessonSet ? laterOf(slip.lessonSet->addingSeconds(1), nowSecond) : nowSecond;
            slip.lessonWords = wanted ? std::optional<QuitWords>(QuitWords::text(*wanted)) : std::nullopt;
            slip.lessonSet = stamp;
            slip.extras.erase(QStringLiteral("lessonSet"));
        }
    }
    if (!(record == loaded->record))
        storeQuitRecord(record, *loaded->row, now);
    return repository::habitValue(*loaded->row);
}

std::optional<Habit> QuitHabitRecords::linkHabitCalendarSeries(const Uuid& habitId, const Uuid& series, Date now)
{
    auto row = liveRow(habitId);
    if (!row || row->quitJSON())
        return std::nullopt;
    if (row->calendarSeries() != series) {
        row->setCalendarSeries(series);
        row->setLastModified(now);
        row->setNeedsSync(true);
        (void)m_manager.save(SaveOrigin::local);
    }
    return repository::habitValue(*row);
}

std::optional<QuitState> QuitHabitRecords::mergedQuitState(const Uuid& habitId, const std::optional<QuitState>& incoming,
                                                            bool keepLocalWhenUnreadable)
{
    auto row = anyRow(habitId);
    const std::optional<QuitState> local = row ? QuitState::fromJson(row->quitJSON()) : std::nullopt;
    if (!local)
        return incoming;
    if (!incoming)
        return local;
    if (!local->asRecord() || !incoming->asRecord())
        return keepLocalWhenUnreadable ? local : incoming;
    auto merged = QuitRecord::merged(*local->asRecord(), *incoming->asRecord());
    return merged ? std::optional<QuitState>(QuitState::record(*merged)) : std::nullopt;
}

void QuitHabitRecords::setCalendarSeries(const std::optional<Uuid>& resolved, const std::optional<Uuid>& pulled,
                                         const Uuid& habitId, bool deferSave)
{
    auto row = anyRow(habitId);
    if (!row)
        return;
    if (row->calendarSeries() != resolved) {
        row->setCalendarSeries(resolved);
        row->setNeedsSync(true);
    } else if (pulled != resolved && !row->needsSync()) {
        row->setNeedsSync(true);
    } else {
        return;
    }
    if (!deferSave)
        (void)m_manager.save(SaveOrigin::cloud);
}

} // namespace tev
