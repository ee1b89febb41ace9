#include "TevMac/Journal/JournalStore.h"

#include "TevMac/Journal/MacJournalFormModel.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/TextFolding.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/StoreWiring.h"

#include <algorithm>

namespace tev {

namespace {

Error notEncodable()
{
    return Error{QStringLiteral("document_not_encodable"),
                 QStringLiteral("The answer could not be saved. Its words are kept in the editor.")};
}

Date dayOf(const JournalEntryListItem& item)
{
    return Calendar::current().startOfDay(item.date);
}

} // namespace

namespace {
JournalStore*& sharedJournalStore()
{
    static JournalStore* store = nullptr;
    return store;
}
} // namespace

JournalStore& JournalStore::shared()
{
    if (!sharedJournalStore()) {
        reportMissingWiring(QStringLiteral("JournalStore::shared before the app's services were built"));
        qFatal("JournalStore::shared() used before the app's services were built");
    }
    return *sharedJournalStore();
}

void JournalStore::setShared(JournalStore* store)
{
    sharedJournalStore() = store;
}

JournalStore::JournalStore(JournalEntryRepository& entries, QObject* parent)
    : QObject(parent), m_manager(entries.manager()), m_repository(entries)
{
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : {kSystemTimeZoneDidChangeNotification, kCalendarDayChangedNotification})
        m_calendarObservers.push_back(center.addObserver(name, this, [this](const Notification&) { rebuildDayIndex(); }));
}

JournalStore::~JournalStore()
{
    if (sharedJournalStore() == this)
        sharedJournalStore() = nullptr;
    for (auto token : m_calendarObservers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

void JournalStore::setAnswerOpen(bool open)
{
    if (m_isAnswerOpen == open)
        return;
    m_isAnswerOpen = open;
    emit isAnswerOpenChanged();
}

void JournalStore::bump()
{
    ++m_generation;
    emit generationChanged();
}

void JournalStore::setEntries(std::vector<JournalEntryListItem> entries)
{
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    emit entriesChanged();
}

void JournalStore::reload()
{
    auto fetched = m_repository.journalListItems();
    if (!m_failedReads.check(QStringLiteral("journal.listItems"), fetched))
        return;
    if (m_hasLoadedThisSession && fetched.value() == m_entries)
        return;
    setEntries(std::move(fetched).value());
    rebuildDayIndex();
    m_hasLoadedThisSession = true;
}

void JournalStore::rebuildDayIndex()
{
    const Calendar calendar = Calendar::current();
    DayIndex index;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        index[calendar.startOfDay(it->date)].push_back(*it);
    if (index != m_dayIndex) {
        m_dayIndex = std::move(index);
        emit dayIndexChanged();
    }
    bump();
}

std::vector<JournalEntryListItem> JournalStore::entries(Date on) const
{
    const auto it = m_dayIndex.find(Calendar::current().startOfDay(on));
    return it == m_dayIndex.end() ? std::vector<JournalEntryListItem>{} : it->second;
}

std::optional<JournalEntryListItem> JournalStore::entry(const Uuid& id) const
{
    for (const auto& item : m_entries)
        if (item.id == id)
            return item;
    return std::nullopt;
}

std::optional<JournalEntryListItem> JournalStore::latestEntry(Date on, const QString& promptKind) const
{
    const auto day = entries(on);
    for (auto it = day.rbegin(); it != day.rend(); ++it)
        if (it->promptKind && *it->promptKind == promptKind)
            return *it;
    return std::nullopt;
}

std::vector<JournalEntryListItem> JournalStore::pastEntries(const QString& matching, Date now, int dayBoundaryHour) const
{
    const QString query = matching.trimmed();
    const Calendar calendar = Calendar::current();
    Date open = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < dayBoundaryHour)
        open = calendar.date(CalendarComponent::day, -1, open).value_or(open);
    QSet<Uuid> openDay;
    for (const auto& item : entries(open))
        openDay.insert(item.id);
    std::vector<JournalEntryListItem> out;
    for (const auto& item : m_entries) {
        if (openDay.contains(item.id))
            continue;
        if (!query.isEmpty() && !localizedStandardContains(item.plainText, query))
            continue;
        out.push_back(item);
    }
    return out;
}

Result<void> JournalStore::createEntry(const JournalEntry& entry, bool suppressingSyncRequest)
{
    // While the entries cannot be read, the question may already hold an answer the lists do
    // not show: a new row could be its second answer.
    if (lastReloadFailed())
        return Error{QStringLiteral("entries_unreadable"), QStringLiteral("The journal could not be read.")};
    if (!m_repository.insertJournalEntry(entry, suppressingSyncRequest))
        return notEncodable();
    const JournalEntryListItem item{entry.id, entry.date, entry.createdAt, entry.lastModified,
                                    entry.document.plainText(), entry.promptKind, entry.completedAt};
    auto at = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const JournalEntryListItem& e) { return e.createdAt < item.createdAt; });
    m_entries.insert(at, item);
    emit entriesChanged();
    auto& day = m_dayIndex[dayOf(item)];
    auto dayAt = std::find_if(day.begin(), day.end(), [&](const JournalEntryListItem& e) { return e.createdAt > item.createdAt; });
    day.insert(dayAt, item);
    emit dayIndexChanged();
    bump();
    return {};
}

void JournalStore::replaceItem(const JournalEntryListItem& updated)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const JournalEntryListItem& e) { return e.id == updated.id; });
    if (it == m_entries.end())
        return;
    const Date day = dayOf(*it);
    *it = updated;
    emit entriesChanged();
    auto dayIt = m_dayIndex.find(day);
    bool replaced = false;
    if (dayIt != m_dayIndex.end()) {
        for (auto& e : dayIt->second)
            if (e.id == updated.id) {
                e = updated;
                replaced = true;
                break;
            }
    }
    if (replaced)
        emit dayIndexChanged();
    else
        rebuildDayIndex();
    bump();
}

Result<bool> JournalStore::saveAnswer(const Uuid& id, const RichTextDocument& document, bool suppressingSyncRequest)
{
    const Date now = Clock::current().now();
    const auto found = m_repository.journalEntryRow(id);
    if (!m_failedReads.check(QStringLiteral("journal.entryRow"), found))
        return found.error();
    const auto& row = found.value();
    if (!row) {
        removeFromLists(id);
        return false;
    }
    if (!storeDocument(*row, document))
        return notEncodable();
    row->setLastModified(now);
    row->setNeedsSync(true);
    m_manager.save(suppressingSyncRequest ? SaveOrigin::localHeld : SaveOrigin::local);
    if (auto item = entry(id)) {
        item->lastModified = now;
        item->plainText = document.plainText();
        replaceItem(*item);
    }
    return true;
}

bool JournalStore::markCompleted(const Uuid& id)
{
    if (auto item = entry(id); item && item->completedAt)
        return true;
    const Date now = Clock::current().now();
    const auto found = m_repository.journalEntryRow(id);
    if (!m_failedReads.check(QStringLiteral("journal.entryRow"), found))
        return false;
    if (!found.value() || !m_repository.setJournalEntryCompleted(id, now, now)) {
        removeFromLists(id);
        return false;
    }
    if (auto item = entry(id)) {
        item->lastModified = now;
        item->completedAt = now;
        replaceItem(*item);
    }
    return true;
}

bool JournalStore::markEntryDeleted(const Uuid& id)
{
    const auto found = m_repository.journalEntryRow(id);
    if (!m_failedReads.check(QStringLiteral("journal.entryRow"), found))
        return false;
    const auto& row = found.value();
    if (row) {
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
        row->setLastModified(Clock::current().now());
        m_manager.save(SaveOrigin::local);
    }
    removeFromLists(id);
    return row != nullptr;
}

void JournalStore::removeFromLists(const Uuid& id)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const JournalEntryListItem& e) { return e.id == id; });
    if (it == m_entries.end())
        return;
    const Date day = dayOf(*it);
    m_entries.erase(it);
    emit entriesChanged();
    auto dayIt = m_dayIndex.find(day);
    if (dayIt != m_dayIndex.end()) {
        auto& list = dayIt->second;
        auto found = std::find_if(list.begin(), list.end(), [&](const JournalEntryListItem& e) { return e.id == id; });
        if (found != list.end()) {
            list.erase(found);
            if (list.empty())
                m_dayIndex.erase(dayIt);
            emit dayIndexChanged();
            bump();
            return;
        }
    }
    rebuildDayIndex();
}

void JournalStore::beginAnswer(const Uuid& editorId, std::function<void()> save)
{
    m_openAnswer = std::make_pair(editorId, std::move(save));
    setAnswerOpen(true);
}

void JournalStore::endAnswer(const Uuid& editorId)
{
    if (!m_openAnswer || m_openAnswer->first != editorId)
        return;
    m_openAnswer.reset();
    setAnswerOpen(false);
}

QString JournalStore::deleteConfirmation(const std::optional<Uuid>& forId) const
{
    const QString last = ModelText::localized(
        QStringLiteral("This entry will be permanently erased. This day will appear as if nothing was written."));
    if (!forId)
        return last;
    const auto item = entry(*forId);
    if (!item)
        return last;
    if (entries(item->date).size() < 2)
        return last;
    return ModelText::localized(QStringLiteral("This entry will be permanently erased."));
}

void reportJournalAnswerRescue(const Uuid& deadEntryId, const QString& promptKind)
{
    if (isRunningUnitTests())
        return;
    CrashEvent event;
    event.level = CrashLevel::Warning;
    event.message = QStringLiteral("journal_answer_rescue_remint: a dirty sitting outlived its deleted row; words re-minted fresh");
    event.extra = {{QStringLiteral("dead_entry_id"), deadEntryId.uuidString()}, {QStringLiteral("prompt_kind"), promptKind}};
    event.fingerprint = {QStringLiteral("journal-answer-rescue-remint")};
    CrashReporter::shared().capture(std::move(event));
}

void JournalStore::setLiveForm(MacJournalFormModel* form)
{
    m_liveForm = form;
}

MacJournalFormModel* JournalStore::liveForm() const
{
    return static_cast<MacJournalFormModel*>(m_liveForm.data());
}

} // namespace tev
