#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/JournalEntry.h"
#include "TevMac/RichText/RichTextDocument.h"
#include "TevMac/Store/FailedReads.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tev {

class CoreDataManager;
class JournalEntryRepository;
class MacJournalFormModel;

// Observed by the store: the system time zone changed, or the calendar day turned. The
// platform layer posts them; the store rebuilds its day index on either.
inline const QString kSystemTimeZoneDidChangeNotification = QStringLiteral("NSSystemTimeZoneDidChangeNotification");
inline const QString kCalendarDayChangedNotification = QStringLiteral("NSCalendarDayChangedNotification");

// Where the journal's entries live while the program runs: the list items of every live
// entry (newest first), the same grouped by day, a change counter, and whether an answer is
// open. Every journal write goes through it; the lists are then updated in place.
// Main thread only.
class JournalStore : public QObject {
    Q_OBJECT
public:
    using DayIndex = std::map<Date, std::vector<JournalEntryListItem>>;

    // The store of the app's services; reaching for it before they exist is a wiring error.
    static JournalStore& shared();
    // Set by the app's services when they start (null when they end).
    static void setShared(JournalStore* store);
    explicit JournalStore(JournalEntryRepository& entries, QObject* parent = nullptr);
    ~JournalStore() override;

    const std::vector<JournalEntryListItem>& entries() const { return m_entries; }
    const DayIndex& dayIndex() const { return m_dayIndex; }
    qint64 generation() const { return m_generation; }
    bool hasLoadedThisSession() const { return m_hasLoadedThisSession; }
    bool isAnswerOpen() const { return m_isAnswerOpen; }
    void setAnswerOpen(bool open);

    // Rereads the entries; a failed read keeps the lists as they are (reported once per cause).
    void reload();
    // Whether the last reload failed (the lists are then the last good ones).
    bool lastReloadFailed() const { return m_failedReads.isFailing(QStringLiteral("journal.listItems")); }
    void rebuildDayIndex();
    std::vector<JournalEntryListItem> entries(Date on) const;
    std::optional<JournalEntryListItem> entry(const Uuid& id) const;
    std::optional<JournalEntryListItem> latestEntry(Date on, const QString& promptKind) const;
    std::vector<JournalEntryListItem> pastEntries(const QString& matching, Date now, int dayBoundaryHour) const;

    // Fails with "document_not_encodable" when the words cannot be stored, and with
    // "entries_unreadable" while the last reload failed: nothing is written and the lists are
    // unchanged, so the caller keeps the words.
    Result<void> createEntry(const JournalEntry& entry, bool suppressingSyncRequest);
    // True when the live row existed. Fails with "document_not_encodable" (row and lists
    // untouched, not stamped) when the document cannot be stored, and with the store's error
    // when the row cannot be read (nothing written; the caller keeps the words unsaved).
    Result<bool> saveAnswer(const Uuid& id, const RichTextDocument& document, bool suppressingSyncRequest);
    // Whether the live row exists and now holds the change; a failed read changes nothing.
    bool markCompleted(const Uuid& id);
    bool markEntryDeleted(const Uuid& id);
    bool deleteEntry(const Uuid& id) { return markEntryDeleted(id); }
    bool deleteAnswer(const Uuid& id) { return markEntryDeleted(id); }

    void beginAnswer(const Uuid& editorId, std::function<void()> save);
    void endAnswer(const Uuid& editorId);
    const std::optional<std::pair<Uuid, std::function<void()>>>& openAnswer() const { return m_openAnswer; }

    QString deleteConfirmation(const std::optional<Uuid>& forId) const;

    // The form model made last for tonight's page, while it lives: a deletion or its undo
    // elsewhere tells it that an answer went or came back.
    void setLiveForm(MacJournalFormModel* form);
    MacJournalFormModel* liveForm() const;

signals:
    void entriesChanged();
    void dayIndexChanged();
    void generationChanged();
    void isAnswerOpenChanged();

private:
    void setEntries(std::vector<JournalEntryListItem> entries);
    void bump();
    void removeFromLists(const Uuid& id);
    void replaceItem(const JournalEntryListItem& updated);

    CoreDataManager& m_manager;
    JournalEntryRepository& m_repository;
    std::optional<std::pair<Uuid, std::function<void()>>> m_openAnswer;
    bool m_isAnswerOpen = false;
    std::vector<JournalEntryListItem> m_entries;
    DayIndex m_dayIndex;
    qint64 m_generation = 0;
    bool m_hasLoadedThisSession = false;
    std::vector<NotificationCenter::Token> m_calendarObservers;
    FailedReads m_failedReads;
    QPointer<QObject> m_liveForm;
};

// An answer's save found its row gone and the words were saved again as a new entry.
void reportJournalAnswerRescue(const Uuid& deadEntryId, const QString& promptKind);

} // namespace tev
