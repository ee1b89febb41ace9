#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/Debouncer.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/JournalEntry.h"
#include "TevMac/Models/JournalQuestions.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace tev {

class CoreDataManager;
class JournalEntryRepository;
class JournalStore;

// One answer of tonight's page: the words as the editor shows them, the entry that stores
// them and the bookkeeping of the current sitting (first edit until focus leaves).
class MacJournalField : public QObject {
    Q_OBJECT
public:
    MacJournalField(QString kind, Date day, QObject* parent = nullptr);

    const QString& kind() const { return m_kind; }
    const JournalQuestions::AnswerTarget& target() const { return m_target; }
    std::optional<int> number() const { return m_number; }
    // The question as the page asks it.
    QString question() const;
    // The answer's placeholder; empty for the margin question.
    QString placeholder() const;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const std::optional<Uuid>& entryId() const { return m_entryId; }
    void setEntryId(const std::optional<Uuid>& id);
    const std::optional<Date>& completedAt() const { return m_completedAt; }
    void setCompletedAt(const std::optional<Date>& at);
    int replacementSerial() const { return m_replacementSerial; }
    // Puts words in from outside the editor: the editor reloads them.
    void replaceText(const QString& text);

    bool hasWords() const { return !m_text.trimmed().isEmpty(); }
    bool isDone() const { return m_entryId && m_completedAt; }
    bool isDirty() const { return m_text != lastPersistedText; }

    QString lastPersistedText;
    std::optional<QString> lastKnownStoreText;
    bool mayCreate = false;
    bool sittingPersisted = false;
    std::optional<Date> lastEditedAt;
    std::optional<QString> legacyDraftKey;
    // The autosave after typing stops (made by the form); cancelling it drops the write.
    Debouncer* autosave = nullptr;
    bool autosavePending() const { return autosave && autosave->isPending(); }
    void cancelAutosave();

signals:
    void textChanged();
    void entryIdChanged();
    void completedAtChanged();
    void replacementSerialChanged();

private:
    QString m_kind;
    JournalQuestions::AnswerTarget m_target;
    std::optional<int> m_number;
    QString m_text;
    std::optional<Uuid> m_entryId;
    std::optional<Date> m_completedAt;
    int m_replacementSerial = 0;
};

// What the page gives the form: the sync request, the open-day test, the report of a created
// entry, the clocks, the center it listens on and the refusal sound.
struct MacJournalFormEnvironment {
    std::function<void()> scheduleSync;
    std::function<bool(Date)> isDayOpen;
    std::function<void(const QString&)> entryCreated;
    std::function<Date()> now;
    NotificationCenter* notificationCenter = nullptr; // null: the default center
    SleepClock* sleepClock = nullptr;                 // null: the process's clock
    std::function<void()> beep;                       // unset: silent
};

// Whether the focused answer stays open to finish once its day has closed.
namespace MacJournalBoundaryRule {
struct Focused {
    bool hasEntry = false;
    bool hasWords = false;
    bool isDirty = false;
    std::optional<Date> lastEditedAt;
    bool operator==(const Focused&) const = default;
};
inline constexpr double recentEditSeconds = 600;
inline constexpr double courtesySeconds = 602;
bool keepsFocusedOpen(const std::optional<Focused>& focused, Date now);
} // namespace MacJournalBoundaryRule

// The words of an answer as a stored document: one body paragraph per line.
RichTextDocument answerDocument(const QString& text);

// Tonight's page: one field per question, each answer its own journal entry, written 1.5 s
// after typing stops and whenever its sitting ends. Main thread only.
class MacJournalFormModel : public QObject {
    Q_OBJECT
public:
    struct FocusRequest {
        QString kind;
        int serial = 0;
        bool operator==(const FocusRequest&) const = default;
    };
    enum class FinishOutcome { refused, finished, finishedAndMoved };
    struct Finish {
        FinishOutcome outcome = FinishOutcome::refused;
        std::optional<QString> movedTo;
    };

    MacJournalFormModel(Date day, MacJournalFormEnvironment environment, JournalStore& store,
                        JournalEntryRepository& entries, CoreDataManager& manager, QObject* parent = nullptr);
    ~MacJournalFormModel() override;

    static inline const QString legacyDraftPrefix = QStringLiteral("journal_draft_text.");
    static inline const double autosaveSeconds = 1.5;

    Date day() const { return m_day; }
    const QStringList& order() const { return m_order; }
    MacJournalField* field(const QString& kind) const;
    const std::map<QString, MacJournalField*>& fields() const { return m_fields; }
    std::vector<MacJournalField*> orderedFields() const;
    QSet<QString> doneKinds() const;
    bool isPageComplete() const;
    const std::optional<QString>& focusedKind() const { return m_focusedKind; }
    const std::optional<FocusRequest>& focusRequest() const { return m_focusRequest; }
    const std::optional<QString>& finishingKind() const { return m_finishingKind; }
    qint64 storeGeneration() const { return m_storeGeneration; }
    // Whether the store this form was made for has been replaced since.
    bool storeWasReplaced() const;
    bool wroteThePageHere = false;
    const Uuid& openAnswerId() const { return m_openAnswerId; }

    void reload();
    void saveNow();
    bool settleFocusedAnswer();
    void requestFocus(const QString& kind);
    void focusGained(const QString& kind);
    void focusLost(const QString& kind);
    bool mayEdit(const QString& kind, bool inserting);
    bool edit(const QString& kind, const QString& text, bool inserting);
    void endSitting(const QString& kind);
    Finish finish(const QString& kind);
    bool advance(const QString& kind);
    void entryWasDeleted(const Uuid& id);
    bool endSittingReportingWords(const QString& kind);
    void flushPendingAutosaves();
    // The kind the answer card shows: the pending focus request's, else the focused one, else
    // the fallback.
    QString cardKind(const QString& fallback) const;

    static std::optional<QString> neighbour(const QString& kind, const QStringList& list, bool forward);
    static QStringList pageOrder(const QSet<QString>& kinds);

signals:
    void orderChanged();
    void fieldsChanged();
    void focusedKindChanged();
    void focusRequestChanged();
    void finishingKindChanged();

private:
    enum class Moment { duringSitting, endOfSitting };
    void write(MacJournalField& field, Moment moment);
    void update(MacJournalField& field, bool suppressingSyncRequest);
    void create(MacJournalField& field, bool forced);
    void deleteEmptied(MacJournalField& field);
    void resetToOpen(MacJournalField& field);
    void endSittingOf(MacJournalField& field);
    void scheduleAutosave(MacJournalField& field);
    void autosaveNow(const QString& kind);
    void armCourtesy();
    void cancelCourtesy();
    void setFinishingKind(const std::optional<QString>& kind);
    void adoptStoreItem(const JournalEntryListItem& item, MacJournalField& field);
    void adoptLegacyDraft(MacJournalField& field);
    void beep();
    Date now() const;
    bool dayIsOpen() const;
    SleepClock& clock() const;

    Date m_day;
    QStringList m_order;
    std::map<QString, MacJournalField*> m_fields;
    std::optional<QString> m_focusedKind;
    std::optional<FocusRequest> m_focusRequest;
    std::optional<QString> m_finishingKind;
    JournalStore& m_store;
    JournalEntryRepository& m_entries;
    CoreDataManager& m_manager;
    MacJournalFormEnvironment m_environment;
    int m_focusSerial = 0;
    qint64 m_storeGeneration = 0;
    std::optional<CancellationToken> m_courtesy;
    Uuid m_openAnswerId;
    NotificationCenter::Token m_flushObserver{};
    QMetaObject::Connection m_quitConnection;
};

} // namespace tev
