#include "TevMac/Journal/MacJournalFormModel.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/JournalEntryRepository.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <chrono>

namespace tev {

namespace {

bool isCurrentKind(const QString& kind)
{
    const auto invitation = JournalQuestions::invitationFromRawValue(kind);
    if (!invitation)
        return false;
    const auto& current = JournalQuestions::current();
    return std::find(current.begin(), current.end(), *invitation) != current.end();
}

std::optional<int> numberOf(const QString& kind)
{
    const auto invitation = JournalQuestions::invitationFromRawValue(kind);
    if (!invitation)
        return std::nullopt;
    const auto& current = JournalQuestions::current();
    const auto at = std::find(current.begin(), current.end(), *invitation);
    if (at == current.end())
        return std::nullopt;
    return int(at - current.begin()) + 1;
}

std::chrono::milliseconds millis(double seconds)
{
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

QCoro::Task<> courtesyLater(QPointer<MacJournalFormModel> model, SleepClock* clock, CancellationToken token)
{
    const bool slept = co_await clock->sleep(millis(MacJournalBoundaryRule::courtesySeconds), token);
    if (slept && model && !token.isCancelled())
        model->settleFocusedAnswer();
}

} // namespace

// MARK: - Field

MacJournalField::MacJournalField(QString kind, Date day, QObject* parent)
    : QObject(parent), m_kind(std::move(kind)), m_number(numberOf(m_kind))
{
    m_target.invitation = JournalQuestions::invitationFromRawValue(m_kind);
    m_target.day = day;
}

QString MacJournalField::question() const
{
    return m_target.invitation ? JournalQuestions::question(*m_target.invitation) : JournalQuestions::marginQuestion();
}

QString MacJournalField::placeholder() const
{
    return m_target.invitation ? JournalQuestions::placeholder(*m_target.invitation) : QString();
}

void MacJournalField::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

void MacJournalField::setEntryId(const std::optional<Uuid>& id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    emit entryIdChanged();
}

void MacJournalField::setCompletedAt(const std::optional<Date>& at)
{
    if (m_completedAt == at)
        return;
    m_completedAt = at;
    emit completedAtChanged();
}

void MacJournalField::replaceText(const QString& text)
{
    if (m_text == text)
        return;
    setText(text);
    ++m_replacementSerial;
    emit replacementSerialChanged();
}

void MacJournalField::cancelAutosave()
{
    if (autosave)
        autosave->cancel();
}

// MARK: - Rules

bool MacJournalBoundaryRule::keepsFocusedOpen(const std::optional<Focused>& focused, Date now)
{
    if (!focused || !(focused->hasEntry || focused->hasWords))
        return false;
    if (focused->isDirty)
        return true;
    return focused->lastEditedAt && now.secondsSince(*focused->lastEditedAt) < recentEditSeconds;
}

RichTextDocument answerDocument(const QString& text)
{
    RichTextDocument document;
    document.metadata = DocumentMetadata();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QList<InlineSpan> spans;
        if (!line.isEmpty())
            spans.append(InlineSpan(line));
        document.blocks.append(Block::make(BlockType::paragraph, spans));
    }
    return document;
}

std::optional<QString> MacJournalFormModel::neighbour(const QString& kind, const QStringList& list, bool forward)
{
    const qsizetype i = list.indexOf(kind);
    const qsizetype n = list.size();
    if (i < 0 || n < 2)
        return std::nullopt;
    return list.at(forward ? (i + 1) % n : (i + n - 1) % n);
}

QStringList MacJournalFormModel::pageOrder(const QSet<QString>& kinds)
{
    QStringList order;
    for (auto invitation : JournalQuestions::current())
        order.append(JournalQuestions::rawValue(invitation));
    QStringList retired;
    for (auto invitation : JournalQuestions::retired())
        if (kinds.contains(JournalQuestions::rawValue(invitation)))
            retired.append(JournalQuestions::rawValue(invitation));
    retired.sort();
    order.append(retired);
    if (kinds.contains(JournalQuestions::marginPromptKind))
        order.append(JournalQuestions::marginPromptKind);
    return order;
}

// MARK: - Model

MacJournalFormModel::MacJournalFormModel(Date day, MacJournalFormEnvironment environment, JournalStore& store,
                                         JournalEntryRepository& entries, CoreDataManager& manager, QObject* parent)
    : QObject(parent), m_day(Calendar::current().startOfDay(day)), m_store(store), m_entries(entries),
      m_manager(manager), m_environment(std::move(environment)), m_storeGeneration(manager.localStoreGeneration()),
      m_openAnswerId(Uuid::create())
{
    m_store.setLiveForm(this);
    reload();
    if (auto* app = QCoreApplication::instance())
        m_quitConnection = connect(app, &QCoreApplication::aboutToQuit, this, [this] { saveNow(); });
    NotificationCenter& center =
        m_environment.notificationCenter ? *m_environment.notificationCenter : NotificationCenter::defaultCenter();
    m_flushObserver = center.addObserver(QString::fromLatin1(NotificationNames::TevFlushOpenEditors), this,
                                         [this](const Notification&) { flushPendingAutosaves(); });
}

MacJournalFormModel::~MacJournalFormModel()
{
    NotificationCenter& center =
        m_environment.notificationCenter ? *m_environment.notificationCenter : NotificationCenter::defaultCenter();
    center.removeObserver(m_flushObserver);
    for (auto& [kind, field] : m_fields)
        field->cancelAutosave();
    cancelCourtesy();
}

MacJournalField* MacJournalFormModel::field(const QString& kind) const
{
    auto it = m_fields.find(kind);
    return it == m_fields.end() ? nullptr : it->second;
}

std::vector<MacJournalField*> MacJournalFormModel::orderedFields() const
{
    std::vector<MacJournalField*> out;
    for (const QString& kind : m_order)
        if (auto* f = field(kind))
            out.push_back(f);
    return out;
}

QSet<QString> MacJournalFormModel::doneKinds() const
{
    QSet<QString> done;
    for (const auto& [kind, f] : m_fields)
        if (f->isDone())
            done.insert(kind);
    return done;
}

bool MacJournalFormModel::isPageComplete() const
{
    for (auto invitation : JournalQuestions::current()) {
        auto* f = field(JournalQuestions::rawValue(invitation));
        if (!f || !f->isDone() || !f->hasWords())
            return false;
    }
    return true;
}

bool MacJournalFormModel::storeWasReplaced() const
{
    return m_manager.localStoreGeneration() != m_storeGeneration;
}

QString MacJournalFormModel::cardKind(const QString& fallback) const
{
    if (m_focusRequest)
        return m_focusRequest->kind;
    if (m_focusedKind)
        return *m_focusedKind;
    return fallback;
}

void MacJournalFormModel::beep()
{
    if (m_environment.beep)
        m_environment.beep();
}

Date MacJournalFormModel::now() const
{
    return m_environment.now ? m_environment.now() : Clock::current().now();
}

bool MacJournalFormModel::dayIsOpen() const
{
    return !m_environment.isDayOpen || m_environment.isDayOpen(m_day);
}

SleepClock& MacJournalFormModel::clock() const
{
    return m_environment.sleepClock ? *m_environment.sleepClock : defaultSleepClock();
}

// MARK: Reload

void MacJournalFormModel::reload()
{
    std::map<QString, JournalEntryListItem> stored;
    const QSet<QString>& known = JournalQuestions::knownPromptKinds();
    for (const auto& item : m_store.entries(m_day))
        if (item.promptKind && (known.contains(*item.promptKind) || *item.promptKind == JournalQuestions::marginPromptKind))
            stored[*item.promptKind] = item;

    QStringList kinds;
    for (auto invitation : JournalQuestions::current())
        kinds.append(JournalQuestions::rawValue(invitation));
    for (const auto& [kind, item] : stored)
        if (!kinds.contains(kind))
            kinds.append(kind);
    for (const auto& [kind, f] : m_fields)
        if (!kinds.contains(kind))
            kinds.append(kind);

    bool fieldsGrew = false;
    for (const QString& kind : kinds) {
        MacJournalField* f = field(kind);
        const bool isNew = !f;
        const auto storedIt = stored.find(kind);
        const JournalEntryListItem* item = storedIt == stored.end() ? nullptr : &storedIt->second;
        if (isNew) {
            f = new MacJournalField(kind, m_day, this);
            if (!item && isCurrentKind(kind))
                adoptLegacyDraft(*f);
        }
        const bool dirty = f->isDirty() && (!f->legacyDraftKey || f->mayCreate);
        if (!dirty) {
            if (!item && f->entryId())
                resetToOpen(*f);
            else if (item && (item->id != f->entryId() || !f->lastKnownStoreText || item->plainText != *f->lastKnownStoreText))
                adoptStoreItem(*item, *f);
        }
        if (item && f->entryId() == item->id)
            f->setCompletedAt(item->completedAt);
        if (isNew) {
            m_fields[kind] = f;
            fieldsGrew = true;
        }
    }

    bool dropped = false;
    for (auto it = m_fields.begin(); it != m_fields.end();) {
        MacJournalField* f = it->second;
        if (!isCurrentKind(it->first) && !f->entryId() && !f->hasWords() && m_focusedKind != it->first) {
            f->cancelAutosave();
            f->deleteLater();
            it = m_fields.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (fieldsGrew || dropped)
        emit fieldsChanged();

    QSet<QString> shown;
    for (const auto& [kind, f] : m_fields)
        if (f->entryId() || f->hasWords())
            shown.insert(kind);
    const QStringList order = pageOrder(shown);
    if (order != m_order) {
        m_order = order;
        emit orderChanged();
    }
}

void MacJournalFormModel::adoptStoreItem(const JournalEntryListItem& item, MacJournalField& field)
{
    field.cancelAutosave();
    QString text;
    if (auto document = m_entries.journalEntryDocument(item.id))
        text = document->plainText();
    if (text.isEmpty())
        text = item.plainText;
    field.setEntryId(item.id);
    field.setCompletedAt(item.completedAt);
    field.legacyDraftKey.reset();
    field.lastPersistedText = text;
    field.lastKnownStoreText = item.plainText;
    field.replaceText(text);
}

void MacJournalFormModel::adoptLegacyDraft(MacJournalField& field)
{
    const QString key = legacyDraftPrefix + field.kind();
    const QVariant value = appDefaults().object(key);
    if (value.typeId() != QMetaType::QString)
        return;
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) {
        appDefaults().removeObject(key);
        return;
    }
    field.setText(text);
    field.legacyDraftKey = key;
}

// MARK: Focus

void MacJournalFormModel::requestFocus(const QString& kind)
{
    if (m_finishingKind && *m_finishingKind != kind)
        return;
    m_focusRequest = FocusRequest{kind, ++m_focusSerial};
    emit focusRequestChanged();
}

void MacJournalFormModel::focusGained(const QString& kind)
{
    if (m_focusedKind != kind) {
        m_focusedKind = kind;
        emit focusedKindChanged();
    }
    if (m_focusRequest && m_focusRequest->kind == kind) {
        m_focusRequest.reset();
        emit focusRequestChanged();
    }
    m_store.beginAnswer(m_openAnswerId, {});
}

void MacJournalFormModel::focusLost(const QString& kind)
{
    if (m_focusedKind == kind) {
        m_focusedKind.reset();
        emit focusedKindChanged();
    }
    if (auto* f = field(kind))
        endSittingOf(*f);
    if (!m_focusedKind)
        m_store.endAnswer(m_openAnswerId);
}

// MARK: Editing

bool MacJournalFormModel::mayEdit(const QString& kind, bool inserting)
{
    MacJournalField* f = field(kind);
    if (!f)
        return false;
    bool open = dayIsOpen();
    if (!open && !m_finishingKind)
        settleFocusedAnswer();
    if (!open && m_finishingKind != kind) {
        beep();
        return false;
    }
    // A replaced store takes nothing more from this page: the words would never be written.
    if (storeWasReplaced()) {
        beep();
        return false;
    }
    if (!inserting || f->entryId())
        return true;
    if (f->mayCreate)
        return true;
    if (open && isCurrentKind(kind)) {
        f->mayCreate = true;
        return true;
    }
    beep();
    return false;
}

bool MacJournalFormModel::edit(const QString& kind, const QString& text, bool inserting)
{
    if (!mayEdit(kind, inserting))
        return false;
    MacJournalField* f = field(kind);
    f->setText(text);
    f->lastEditedAt = now();
    if (m_finishingKind == kind)
        armCourtesy();
    scheduleAutosave(*f);
    return true;
}

void MacJournalFormModel::scheduleAutosave(MacJournalField& field)
{
    if (!field.isDirty()) {
        field.cancelAutosave();
        return;
    }
    if (!field.autosave) {
        const QString kind = field.kind();
        field.autosave = new Debouncer(millis(autosaveSeconds), [this, kind] { autosaveNow(kind); }, clock(), &field);
    }
    field.autosave->schedule();
}

void MacJournalFormModel::autosaveNow(const QString& kind)
{
    MacJournalField* f = field(kind);
    if (!f)
        return;
    write(*f, Moment::duringSitting);
}

// MARK: Writing

void MacJournalFormModel::write(MacJournalField& field, Moment moment)
{
    if (!field.isDirty())
        return;
    const bool end = moment == Moment::endOfSitting;
    if (field.hasWords()) {
        if (field.entryId())
            update(field, !end);
        else if (field.mayCreate)
            create(field, false);
        return;
    }
    if (end && field.entryId())
        deleteEmptied(field);
}

void MacJournalFormModel::update(MacJournalField& field, bool suppressingSyncRequest)
{
    if (storeWasReplaced() || !field.entryId())
        return;
    const RichTextDocument document = answerDocument(field.text());
    const Result<bool> saved = m_store.saveAnswer(*field.entryId(), document, suppressingSyncRequest);
    if (!saved)
        return; // unread or unwritable: the words stay dirty under the same id for the next write
    if (saved.value()) {
        field.lastPersistedText = field.text();
        field.lastKnownStoreText = document.plainText();
        field.sittingPersisted = true;
        return;
    }
    const Uuid dead = *field.entryId();
    field.setEntryId(std::nullopt);
    reportJournalAnswerRescue(dead, field.kind());
    create(field, true);
}

void MacJournalFormModel::create(MacJournalField& field, bool forced)
{
    if (storeWasReplaced() || !(forced || field.mayCreate) || !field.hasWords())
        return;
    const Date at = now();
    JournalEntry entry;
    entry.id = Uuid::create();
    entry.date = m_day;
    entry.document = answerDocument(field.text());
    entry.createdAt = at;
    entry.lastModified = at;
    entry.promptKind = field.kind();
    if (!m_store.createEntry(entry, true))
        return; // the field stays open and dirty, its permission kept
    field.setEntryId(entry.id);
    field.setCompletedAt(std::nullopt);
    field.lastPersistedText = field.text();
    field.lastKnownStoreText = entry.document.plainText();
    field.sittingPersisted = true;
    if (m_environment.entryCreated)
        m_environment.entryCreated(field.kind());
    if (field.legacyDraftKey) {
        appDefaults().removeObject(*field.legacyDraftKey);
        field.legacyDraftKey.reset();
    }
}

void MacJournalFormModel::deleteEmptied(MacJournalField& field)
{
    if (!storeWasReplaced())
        m_store.markEntryDeleted(*field.entryId());
    resetToOpen(field);
}

void MacJournalFormModel::resetToOpen(MacJournalField& field)
{
    field.cancelAutosave();
    field.setEntryId(std::nullopt);
    field.setCompletedAt(std::nullopt);
    field.lastPersistedText.clear();
    field.lastKnownStoreText.reset();
    field.mayCreate = false;
    if (!field.text().isEmpty())
        field.replaceText(QString());
}

void MacJournalFormModel::endSitting(const QString& kind)
{
    if (auto* f = field(kind))
        endSittingOf(*f);
}

void MacJournalFormModel::endSittingOf(MacJournalField& field)
{
    field.cancelAutosave();
    write(field, Moment::endOfSitting);
    if (!field.entryId() && !field.text().isEmpty() && !field.hasWords())
        resetToOpen(field);
    if (field.legacyDraftKey && !field.hasWords()) {
        appDefaults().removeObject(*field.legacyDraftKey);
        field.legacyDraftKey.reset();
    }
    if (field.sittingPersisted) {
        field.sittingPersisted = false;
        if (m_environment.scheduleSync)
            m_environment.scheduleSync();
    }
    field.mayCreate = false;
    field.lastEditedAt.reset();
    if (m_finishingKind == field.kind()) {
        cancelCourtesy();
        setFinishingKind(std::nullopt);
    }
}

bool MacJournalFormModel::endSittingReportingWords(const QString& kind)
{
    MacJournalField* f = field(kind);
    if (!f)
        return false;
    endSittingOf(*f);
    return f->hasWords();
}

void MacJournalFormModel::saveNow()
{
    std::vector<QPointer<MacJournalField>> all;
    for (auto& [kind, f] : m_fields)
        all.emplace_back(f);
    for (auto& f : all)
        if (f)
            endSittingOf(*f);
    m_store.endAnswer(m_openAnswerId);
}

void MacJournalFormModel::flushPendingAutosaves()
{
    for (auto& [kind, f] : m_fields) {
        if (!f->autosavePending())
            continue;
        f->cancelAutosave();
        if (!f->isDirty() || !f->hasWords())
            continue;
        if (f->entryId())
            update(*f, true);
        else if (f->mayCreate)
            create(*f, false);
    }
}

// MARK: Finishing

MacJournalFormModel::Finish MacJournalFormModel::finish(const QString& kind)
{
    MacJournalField* f = field(kind);
    if (!f)
        return {};
    const bool wasComplete = isPageComplete();
    const bool open = dayIsOpen();
    if (!open && !m_finishingKind)
        settleFocusedAnswer();
    if (!isCurrentKind(kind) || !f->hasWords() || !(open || m_finishingKind == kind)) {
        beep();
        return {};
    }
    if (storeWasReplaced()) {
        beep();
        return {};
    }
    if (!f->entryId() || f->isDirty()) {
        f->cancelAutosave();
        if (!f->entryId() && !f->mayCreate && !mayEdit(kind, true))
            return {};
        write(*f, Moment::duringSitting);
    }
    if (!f->entryId() || f->isDirty())
        return {};
    const Uuid id = *f->entryId();
    if (!m_store.markCompleted(id))
        return {};
    std::optional<Date> completed;
    if (auto row = m_entries.journalEntryRow(id); row && row.value())
        completed = row.value()->completedAt();
    f->setCompletedAt(completed ? completed : std::optional<Date>(now()));
    if (!wasComplete && isPageComplete())
        wroteThePageHere = true;
    if (m_finishingKind)
        return {FinishOutcome::finished, std::nullopt};
    if (auto next = JournalQuestions::next(kind, doneKinds())) {
        const QString nextKind = JournalQuestions::rawValue(*next);
        requestFocus(nextKind);
        return {FinishOutcome::finishedAndMoved, nextKind};
    }
    return {FinishOutcome::finished, std::nullopt};
}

bool MacJournalFormModel::advance(const QString& kind)
{
    MacJournalField* f = field(kind);
    if (!f)
        return false;
    if (isCurrentKind(kind) && f->hasWords())
        return finish(kind).outcome == FinishOutcome::finishedAndMoved;
    if (m_finishingKind)
        return false;
    if (auto next = JournalQuestions::next(kind, doneKinds())) {
        requestFocus(JournalQuestions::rawValue(*next));
        return true;
    }
    return false;
}

void MacJournalFormModel::entryWasDeleted(const Uuid& id)
{
    for (auto& [kind, f] : m_fields) {
        if (f->entryId() == id) {
            resetToOpen(*f);
            f->sittingPersisted = false;
            if (m_finishingKind)
                settleFocusedAnswer();
            return;
        }
    }
}

// MARK: Boundary

bool MacJournalFormModel::settleFocusedAnswer()
{
    if (dayIsOpen())
        return false;
    std::optional<MacJournalBoundaryRule::Focused> focused;
    MacJournalField* focusedField = m_focusedKind ? field(*m_focusedKind) : nullptr;
    if (focusedField)
        focused = MacJournalBoundaryRule::Focused{focusedField->entryId().has_value(), focusedField->hasWords(),
                                                  focusedField->isDirty(), focusedField->lastEditedAt};
    const bool keep = focusedField && MacJournalBoundaryRule::keepsFocusedOpen(focused, now());
    if (keep) {
        setFinishingKind(focusedField->kind());
        armCourtesy();
    }
    std::vector<QPointer<MacJournalField>> all;
    for (auto& [kind, f] : m_fields)
        if (!(keep && f == focusedField))
            all.emplace_back(f);
    for (auto& f : all)
        if (f)
            endSittingOf(*f);
    return m_finishingKind.has_value();
}

void MacJournalFormModel::armCourtesy()
{
    cancelCourtesy();
    CancellationToken token;
    m_courtesy = token;
    courtesyLater(QPointer<MacJournalFormModel>(this), &clock(), token);
}

void MacJournalFormModel::cancelCourtesy()
{
    if (m_courtesy)
        m_courtesy->cancel();
    m_courtesy.reset();
}

void MacJournalFormModel::setFinishingKind(const std::optional<QString>& kind)
{
    if (m_finishingKind == kind)
        return;
    m_finishingKind = kind;
    emit finishingKindChanged();
}

} // namespace tev
