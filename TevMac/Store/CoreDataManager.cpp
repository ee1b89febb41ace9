#include "TevMac/Store/CoreDataManager.h"

#include "TevMac/Store/StoreWiring.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Telemetry/CrashReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <mutex>

namespace tev {

namespace {

QHash<const StoreContext*, CoreDataManager*>& managersByContext()
{
    static QHash<const StoreContext*, CoreDataManager*> map;
    return map;
}

CoreDataManager*& sharedManager()
{
    static CoreDataManager* manager = nullptr;
    return manager;
}

qint64 wrappingIncrement(qint64 value)
{
    return qint64(quint64(value) + 1);
}

void sendEvent(CrashEvent event)
{
    if (isRunningUnitTests())
        return;
    CrashReporter::shared().capture(std::move(event));
}

void sendBreadcrumb(Breadcrumb crumb)
{
    if (isRunningUnitTests())
        return;
    CrashReporter::shared().addBreadcrumb(std::move(crumb));
}

const QStringList clearingEntities{QStringLiteral("CDGoal"), QStringLiteral("CDHabit"), QStringLiteral("CDHabitCompletion"),
                                   QStringLiteral("CDTodo"), QStringLiteral("CDEventState"), QStringLiteral("CDNote"),
                                   QStringLiteral("CDNoteFolder"), QStringLiteral("CDJournalEntry")};
const QStringList documentEntities{QStringLiteral("CDGoal"), QStringLiteral("CDHabit"), QStringLiteral("CDTodo"),
                                   QStringLiteral("CDNote"), QStringLiteral("CDNoteFolder"), QStringLiteral("CDJournalEntry")};

} // namespace

QString telemetryText(SaveOrigin origin)
{
    switch (origin) {
    case SaveOrigin::local: return QStringLiteral("local");
    case SaveOrigin::localHeld: return QStringLiteral("local_held");
    case SaveOrigin::cloud: return QStringLiteral("cloud");
    }
    return {};
}

QString telemetryText(SaveRecovery recovery)
{
    switch (recovery) {
    case SaveRecovery::none: return QStringLiteral("none");
    case SaveRecovery::mergedConflicts: return QStringLiteral("merged_conflicts");
    case SaveRecovery::setAsideInvalid: return QStringLiteral("set_aside_invalid");
    case SaveRecovery::keptForRetry: return QStringLiteral("kept_for_retry");
    }
    return {};
}

// ---- Instance ---------------------------------------------------------------------------

CoreDataManager& CoreDataManager::shared()
{
    if (!sharedManager()) {
        reportMissingWiring(QStringLiteral("CoreDataManager::shared before the app's services were built"));
        // No second, hidden store: there is nothing sound to hand out.
        qFatal("CoreDataManager::shared() used before the app's services were built");
    }
    return *sharedManager();
}

bool CoreDataManager::hasShared()
{
    return sharedManager() != nullptr;
}

void CoreDataManager::setShared(CoreDataManager* manager)
{
    sharedManager() = manager;
}

bool CoreDataManager::requireWiring(bool present, const QString& what)
{
    if (!present && !m_reportedMissingWiring.contains(what)) {
        m_reportedMissingWiring.insert(what);
        reportMissingWiring(what);
    }
    return present;
}

CoreDataManager* CoreDataManager::owning(const StoreContext* context)
{
    return context ? managersByContext().value(context, nullptr) : nullptr;
}

CoreDataManager::CoreDataManager(Options options)
    : m_options(std::move(options)),
      m_defaults(m_options.defaults ? m_options.defaults : &appDefaults()),
      m_storeRecoveryMarker(m_defaults)
{
}

CoreDataManager::~CoreDataManager()
{
    if (sharedManager() == this)
        sharedManager() = nullptr;
    if (m_container) {
        managersByContext().remove(&m_container->viewContext());
        m_cachedProfile.reset();
        m_container->viewContext().disconnect(this);
    }
}

QString CoreDataManager::unitTestStoreFolder()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("TevMacTests-store-%1").arg(QCoreApplication::applicationPid()));
    static std::once_flag cleared;
    std::call_once(cleared, [&] {
        QFileInfo info(folder);
        if (info.isDir())
            QDir(folder).removeRecursively();
        else if (info.exists())
            QFile::remove(folder);
    });
    return folder;
}

QString CoreDataManager::standardStoreFolder()
{
    if (isRunningUnitTests())
        return unitTestStoreFolder();
    return AppPaths::dataFolder();
}

StoreContainer& CoreDataManager::persistentContainer()
{
    if (!m_container) {
        m_container = std::make_unique<StoreContainer>(tevStoreModel());
        managersByContext().insert(&m_container->viewContext(), this);
        const QString folder = m_options.storeFolder.value_or(standardStoreFolder());
        QDir().mkpath(folder); // a failure shows up as a load error
        m_container->setStorePath(QDir(folder).filePath(QStringLiteral("Tev.sqlite")));
        applyFirstLoad();
    }
    return *m_container;
}

StoreLoadOutcome CoreDataManager::applyFirstLoad()
{
    const StoreFileOperations files = m_options.fileOperations.value_or(StoreFileOperations::standard());
    StoreLoadOutcome outcome = loadStore(*m_container, true, files, Date::now(), mayPruneQuarantine());
    m_storeRecoveryMarker.record(outcome);
    switch (outcome.kind) {
    case StoreLoadOutcome::Kind::failed:
        recordStoreLoadFailure(*outcome.failure);
        reportStoreLoadFailure(*outcome.failure);
        break;
    case StoreLoadOutcome::Kind::recovered:
        reportStoreRecovered(outcome.quarantine, *outcome.error);
        storeOpened();
        break;
    case StoreLoadOutcome::Kind::loaded:
        storeOpened();
        break;
    }
    return outcome;
}

void CoreDataManager::storeOpened()
{
    m_storeLoadFailure.reset();
    if (!m_observingContent)
        observeContentChanges(m_container->viewContext());
    m_cachedProfile.reset();
}

const std::optional<StoreLoadFailure>& CoreDataManager::storeLoadFailure()
{
    persistentContainer();
    return m_storeLoadFailure;
}

bool CoreDataManager::mayPruneQuarantine() const
{
    // Without an account the quarantined files may be the only copy of the person's data:
    // never delete them then.
    return m_accountFacts && m_accountFacts().hasMEK;
}

StoreLoadOutcome CoreDataManager::loadStore(StoreContainer& container, bool allowingRecovery, const StoreFileOperations& files,
                                            Date now, bool mayPruneQuarantine)
{
    auto first = container.loadStore();
    if (first)
        return StoreLoadOutcome::loaded();
    const StoreError loadError = first.error();
    if (!allowingRecovery || StoreLoadRecoveryPolicy::recovery(loadError) == StoreLoadRecovery::leaveInPlace)
        return StoreLoadOutcome::failed({loadError, StoreLoadFailure::Stage::leftInPlace, std::nullopt, {}});
    if (!container.storePath())
        return StoreLoadOutcome::failed({loadError, StoreLoadFailure::Stage::noStoreURL, std::nullopt, {}});
    container.closeStore();
    const QString storePath = *container.storePath();
    const QString root = QFileInfo(storePath).absolutePath() + QStringLiteral("/StoreQuarantine");
    if (!mayPruneQuarantine) {
        if (auto listing = files.list(root); listing && !listing->isEmpty())
            qWarning("store: keeping %lld earlier quarantined store(s) in %s", qint64(listing->size()), qPrintable(root));
    }
    auto moved = StoreLoadRecoveryPolicy::moveStoreAside(storePath, root, now, 2, files, mayPruneQuarantine);
    if (!moved.folder)
        return StoreLoadOutcome::failed({loadError, StoreLoadFailure::Stage::moveAsideFailed, moved.error, {}});
    auto second = container.loadStore();
    if (!second)
        return StoreLoadOutcome::failed({second.error(), StoreLoadFailure::Stage::retryAfterMoveAside, std::nullopt, *moved.folder});
    return StoreLoadOutcome::recovered(*moved.folder, loadError);
}

void CoreDataManager::recordStoreLoadFailure(const StoreLoadFailure& failure)
{
    m_storeLoadFailure = failure;
    if (failure.stage == StoreLoadFailure::Stage::retryAfterMoveAside && !m_quarantinedBeforeFreshStoreOpened)
        m_quarantinedBeforeFreshStoreOpened = std::make_pair(failure.quarantine, failure.error);
}

StoreLoadOutcome CoreDataManager::retryStoreLoad()
{
    persistentContainer();
    if (!m_storeLoadFailure)
        return StoreLoadOutcome::loaded();
    const auto pending = m_quarantinedBeforeFreshStoreOpened;
    const StoreFileOperations files = m_options.fileOperations.value_or(StoreFileOperations::standard());
    StoreLoadOutcome result = loadStore(*m_container, !pending.has_value(), files, Date::now(), mayPruneQuarantine());
    if (result.kind == StoreLoadOutcome::Kind::loaded && pending)
        result = StoreLoadOutcome::recovered(pending->first, pending->second);
    m_storeRecoveryMarker.record(result);
    switch (result.kind) {
    case StoreLoadOutcome::Kind::recovered:
        m_quarantinedBeforeFreshStoreOpened.reset();
        reportStoreRecovered(result.quarantine, *result.error);
        storeOpened();
        break;
    case StoreLoadOutcome::Kind::failed:
        recordStoreLoadFailure(*result.failure);
        storeBreadcrumb(QStringLiteral("Core Data store retry failed; files left in place"), result.failure->error);
        break;
    case StoreLoadOutcome::Kind::loaded:
        storeOpened();
        storeBreadcrumb(QStringLiteral("Core Data store opened on retry"), std::nullopt);
        break;
    }
    return result;
}

std::optional<QString> CoreDataManager::quarantineFolderPath(const QString& folderName) const
{
    if (!StoreLoadRecoveryPolicy::isQuarantineFolderName(folderName))
        return std::nullopt;
    const QString folder = m_options.storeFolder.value_or(standardStoreFolder());
    return QDir(folder).filePath(QStringLiteral("StoreQuarantine/") + folderName);
}

// ---- Content changes ----------------------------------------------------------------------

void CoreDataManager::observeContentChanges(StoreContext& context)
{
    m_observingContent = true;
    connect(&context, &StoreContext::objectsDidChange, this, [this](const StoreChangeSet& changes) {
        if (isContentChange(changes))
            m_localContentGeneration = wrappingIncrement(m_localContentGeneration);
    });
}

bool CoreDataManager::isContentChange(const StoreChangeSet& changes)
{
    if (changes.invalidatedAll)
        return true;
    const QStringList& content = StoreEntities::contentEntityNames();
    for (const auto* list : {&changes.inserted, &changes.deleted, &changes.refreshed}) {
        for (const auto& ref : *list) {
            if (content.contains(ref.entityName))
                return true;
        }
    }
    const QStringList& bookkeeping = StoreEntities::syncBookkeepingKeys();
    for (const auto& ref : changes.updated) {
        if (!content.contains(ref.entityName))
            continue;
        if (ref.changedKeys.isEmpty())
            return true;
        for (const auto& key : ref.changedKeys) {
            if (!bookkeeping.contains(key))
                return true;
        }
    }
    return false;
}

void CoreDataManager::bumpEventStateGeneration()
{
    m_eventStateGeneration = wrappingIncrement(m_eventStateGeneration);
}

// ---- Reports --------------------------------------------------------------------------------

QMap<QString, QString> CoreDataManager::storeFailureTags(const StoreError& error) const
{
    QMap<QString, QString> tags;
    tags.insert(QStringLiteral("core_data_error_domain"), error.domain);
    tags.insert(QStringLiteral("core_data_error_code"), QString::number(error.code));
    tags.insert(QStringLiteral("core_data_store_recovery"), textForm(StoreLoadRecoveryPolicy::recovery(error)));
    const AccountFacts facts = m_accountFacts ? m_accountFacts() : AccountFacts{};
    tags.insert(QStringLiteral("is_anonymous"), facts.hasMEK ? QStringLiteral("false") : QStringLiteral("true"));
    tags.insert(QStringLiteral("has_credentials"), facts.hasCredentials ? QStringLiteral("true") : QStringLiteral("false"));
    if (const StoreError* underlying = StoreLoadRecoveryPolicy::underlyingError(error)) {
        tags.insert(QStringLiteral("core_data_underlying_domain"), underlying->domain);
        tags.insert(QStringLiteral("core_data_underlying_code"), QString::number(underlying->code));
    }
    if (auto code = StoreLoadRecoveryPolicy::firstSQLiteCode(error))
        tags.insert(QStringLiteral("core_data_sqlite_code"), QString::number(*code));
    return tags;
}

void CoreDataManager::reportStoreLoadFailure(const StoreLoadFailure& failure) const
{
    if (isRunningUnitTests())
        return;
    CrashEvent event;
    event.level = CrashLevel::Fatal;
    event.tags = storeFailureTags(failure.error);
    switch (failure.stage) {
    case StoreLoadFailure::Stage::moveAsideFailed:
        if (failure.moveError) {
            event.tags.insert(QStringLiteral("move_aside_error_domain"), failure.moveError->domain);
            event.tags.insert(QStringLiteral("move_aside_error_code"), QString::number(failure.moveError->code));
        }
        event.message = QStringLiteral("Core Data store load failed and the store could not be moved aside; files left in place");
        event.fingerprint = {QStringLiteral("core-data-store-load-failure-move-aside")};
        break;
    case StoreLoadFailure::Stage::retryAfterMoveAside:
        event.tags.insert(QStringLiteral("core_data_quarantine"), QFileInfo(failure.quarantine).fileName());
        event.message = QStringLiteral("Core Data store load failed even after moving the old store aside");
        event.fingerprint = {QStringLiteral("core-data-store-load-failure-retry")};
        break;
    case StoreLoadFailure::Stage::leftInPlace:
        event.message = QStringLiteral("Core Data store load failed; files left in place");
        event.fingerprint = {QStringLiteral("core-data-store-load-failure-left-in-place")};
        break;
    case StoreLoadFailure::Stage::noStoreURL:
        event.message = QStringLiteral("Core Data store load failed with no store URL; files left in place");
        event.fingerprint = {QStringLiteral("core-data-store-load-failure-no-url")};
        break;
    }
    sendEvent(std::move(event));
}

void CoreDataManager::reportStoreRecovered(const QString& quarantine, const StoreError& error) const
{
    if (isRunningUnitTests())
        return;
    CrashEvent event;
    event.level = CrashLevel::Error;
    event.message = QStringLiteral("core_data_store_recovered");
    event.tags = storeFailureTags(error);
    event.tags.insert(QStringLiteral("core_data_quarantine"), QFileInfo(quarantine).fileName());
    event.fingerprint = {QStringLiteral("core_data_store_recovered")};
    sendEvent(std::move(event));
}

void CoreDataManager::storeBreadcrumb(const QString& message, const std::optional<StoreError>& error) const
{
    Breadcrumb crumb;
    crumb.category = QStringLiteral("core-data");
    crumb.message = message;
    crumb.level = error ? CrashLevel::Warning : CrashLevel::Info;
    if (error) {
        crumb.data.insert(QStringLiteral("core_data_error_domain"), error->domain);
        crumb.data.insert(QStringLiteral("core_data_error_code"), QString::number(error->code));
        crumb.data.insert(QStringLiteral("core_data_store_recovery"), textForm(StoreLoadRecoveryPolicy::recovery(*error)));
    }
    sendBreadcrumb(std::move(crumb));
}

// ---- Saving ---------------------------------------------------------------------------------

bool CoreDataManager::touchesSyncedKinds() const
{
    if (!m_container)
        return false;
    const QStringList& synced = StoreEntities::syncedEntityNames();
    auto dirty = [&](const std::shared_ptr<StoreObject>& object) {
        return synced.contains(object->entityName()) && object->value(u"needsSync").toBool().value_or(false);
    };
    StoreContext& context = m_container->viewContext();
    for (const auto& object : context.insertedObjects()) {
        if (dirty(object))
            return true;
    }
    for (const auto& object : context.updatedObjects()) {
        if (dirty(object))
            return true;
    }
    return false;
}

bool CoreDataManager::save(SaveOrigin origin)
{
    StoreContext& context = viewContext();
    const bool noteHooks = requireWiring(m_saveHooks.noteChangesWillSave && m_saveHooks.flushStagedNoteWrites,
                                         QStringLiteral("note save hooks"));
    if (!context.hasChanges()) {
        setSaveTrouble(std::nullopt); // nothing waits to be written
        if (noteHooks)
            m_saveHooks.flushStagedNoteWrites();
        return true;
    }
    const bool wantsSync = origin == SaveOrigin::local && touchesSyncedKinds();
    if (noteHooks)
        m_saveHooks.noteChangesWillSave();
    const SaveResult result = saveRecovering(context);
    if (result.error)
        reportSaveFailure(*result.error, result.saved, result.recovery, result.setAside, origin);
    if (!result.saved) {
        // Nothing was written and the changes wait for the next save: the person is told
        // (while the store is open; without one the store screen says so already).
        if (result.recovery == SaveRecovery::keptForRetry && result.error && context.hasStore())
            setSaveTrouble(StoreSaveTrouble {StoreSaveTrouble::kindOf(*result.error), *result.error});
        return false;
    }
    setSaveTrouble(std::nullopt);
    m_lastReportedKeptSaveFailure.reset();
    if (result.recovery != SaveRecovery::setAsideInvalid)
        m_lastReportedSetAside.reset();
    if (noteHooks)
        m_saveHooks.flushStagedNoteWrites();
    if (wantsSync && requireWiring(bool(m_saveHooks.noteLocalChange), QStringLiteral("sync request after local saves")))
        m_saveHooks.noteLocalChange();
    return result.recovery != SaveRecovery::setAsideInvalid;
}

void CoreDataManager::setSaveTrouble(std::optional<StoreSaveTrouble> trouble)
{
    const bool changes = trouble.has_value() != m_saveTrouble.has_value()
                         || (trouble && trouble->kind != m_saveTrouble->kind);
    m_saveTrouble = std::move(trouble);
    if (changes)
        emit saveTroubleChanged();
}

bool CoreDataManager::holdsUnwrittenChanges()
{
    if (!m_container || m_storeLoadFailure || !m_saveTrouble)
        return false;
    return viewContext().hasChanges();
}

namespace {

std::vector<std::shared_ptr<StoreObject>> invalidObjects(const StoreError& error)
{
    std::vector<std::shared_ptr<StoreObject>> objects;
    auto add = [&](const StoreError& e) {
        if (e.validationObject
            && std::find(objects.begin(), objects.end(), e.validationObject) == objects.end())
            objects.push_back(e.validationObject);
    };
    if (!error.detailedErrors.empty()) {
        for (const auto& e : error.detailedErrors)
            add(e);
    } else {
        add(error);
    }
    return objects;
}

} // namespace

SaveResult CoreDataManager::saveRecovering(StoreContext& context)
{
    SaveResult result;
    auto attempt = context.save();
    if (attempt) {
        result.saved = true;
        return result;
    }
    result.error = attempt.error();
    StoreError latest = attempt.error();
    std::vector<StoreObject*> handled;
    std::vector<std::shared_ptr<StoreObject>> heldBack;
    std::optional<SaveRecovery> chosen;
    auto isHandled = [&](StoreObject* o) { return std::find(handled.begin(), handled.end(), o) != handled.end(); };
    for (;;) {
        std::vector<std::shared_ptr<StoreObject>> conflicts;
        for (const auto& o : latest.conflictObjects) {
            if (o && !isHandled(o.get()))
                conflicts.push_back(o);
        }
        std::vector<std::shared_ptr<StoreObject>> invalid;
        for (const auto& o : invalidObjects(latest)) {
            if (!isHandled(o.get()))
                invalid.push_back(o);
        }
        if (!conflicts.empty()) {
            for (const auto& o : conflicts) {
                handled.push_back(o.get());
                context.refresh(o, true);
            }
            if (!chosen)
                chosen = SaveRecovery::mergedConflicts;
        } else if (!invalid.empty()) {
            // Rows that cannot be saved are held back with their changes, not thrown away:
            // the next save tries them again.
            for (const auto& o : invalid) {
                handled.push_back(o.get());
                result.setAside << (o->entityName().isEmpty() ? QStringLiteral("unknown") : o->entityName());
                heldBack.push_back(o);
            }
            chosen = SaveRecovery::setAsideInvalid;
        } else {
            result.saved = false;
            result.recovery = chosen == SaveRecovery::setAsideInvalid ? SaveRecovery::setAsideInvalid : SaveRecovery::keptForRetry;
            return result;
        }
        auto again = context.save(heldBack);
        if (again) {
            result.saved = true;
            result.recovery = *chosen;
            return result;
        }
        latest = again.error();
    }
}

void CoreDataManager::reportSaveFailure(const StoreError& error, bool saved, SaveRecovery recovery,
                                        const QStringList& setAside, SaveOrigin origin)
{
    const QString key = error.domain + QLatin1Char(':') + QString::number(error.code);
    if (recovery == SaveRecovery::keptForRetry) {
        if (m_lastReportedKeptSaveFailure == key)
            return;
        m_lastReportedKeptSaveFailure = key;
    }
    QStringList names = setAside;
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    if (recovery == SaveRecovery::setAsideInvalid) {
        // Held-back rows fail again on every save until fixed: report them once.
        const QString setAsideKey = key + QLatin1Char('|') + names.join(QLatin1Char(','));
        if (m_lastReportedSetAside == setAsideKey)
            return;
        m_lastReportedSetAside = setAsideKey;
    }
    ++m_saveFailureReports;
    qWarning("store: save failed (%s, %s): %s", qPrintable(key), qPrintable(telemetryText(recovery)),
             qPrintable(error.localizedDescription()));
    if (isRunningUnitTests())
        return;
    CrashEvent event;
    event.level = CrashLevel::Error;
    event.message = QStringLiteral("Core Data save failed: ") + error.localizedDescription();
    event.tags.insert(QStringLiteral("core_data_save_source"), telemetryText(origin));
    event.tags.insert(QStringLiteral("core_data_save_recovery"), telemetryText(recovery));
    event.tags.insert(QStringLiteral("core_data_save_recovered"), saved ? QStringLiteral("true") : QStringLiteral("false"));
    event.tags.insert(QStringLiteral("core_data_error"), key);
    if (!names.isEmpty())
        event.tags.insert(QStringLiteral("core_data_set_aside"), names.join(QLatin1Char(',')));
    event.fingerprint = {QStringLiteral("core-data-save-failure"), telemetryText(recovery)};
    CrashReporter::shared().capture(std::move(event));
}

// ---- Profile ---------------------------------------------------------------------------------

Row<CDUserProfile> CoreDataManager::cachedUserProfile()
{
    persistentContainer();
    if (m_storeLoadFailure)
        return nullptr;
    StoreContext& context = viewContext();
    if (m_cachedProfile && m_cachedProfile->context() == &context && !m_cachedProfile->isDeleted())
        return m_cachedProfile;
    m_cachedProfile.reset();
    auto row = context.fetchFirst<CDUserProfile>(CDUserProfile::fetchRequest().sortedBy(QStringLiteral("createdAt")));
    m_cachedProfile = row ? row.value() : nullptr;
    return m_cachedProfile;
}

Row<CDUserProfile> CoreDataManager::userProfile()
{
    persistentContainer();
    if (m_storeLoadFailure) {
        auto entity = tevStoreModel()->entity(CDUserProfile::entityName());
        auto profile = std::static_pointer_cast<CDUserProfile>(StoreObject::makeDetached(entity));
        profile->setLockMode(QStringLiteral("none"));
        profile->setTheme(QStringLiteral("none"));
        return profile;
    }
    if (auto cached = cachedUserProfile())
        return cached;
    auto profile = viewContext().insert<CDUserProfile>();
    const Date now = Date::now();
    profile->setId(Uuid::create());
    profile->setIsSignedIn(false);
    profile->setProfilePhotoNeedsSync(false);
    profile->setCreatedAt(now);
    profile->setUpdatedAt(now);
    profile->setLockMode(QStringLiteral("none"));
    profile->setTheme(QStringLiteral("none"));
    profile->setHasCompletedOnboarding(false);
    (void)save(SaveOrigin::local);
    m_cachedProfile = profile;
    return profile;
}

void CoreDataManager::resetProfileFields(CDUserProfile& profile)
{
    profile.setFirstName(std::nullopt);
    profile.setEmail(std::nullopt);
    profile.setBirthday(std::nullopt);
    profile.setGender(std::nullopt);
    profile.setIsSignedIn(false);
    profile.setProfilePhotoData(std::nullopt);
    profile.setProfilePhotoURL(std::nullopt);
    profile.setProfilePhotoNeedsSync(false);
    profile.setHasSeenRecoveryKey(false);
    profile.setProfileNeedsSync(false);
    profile.setOnboardingProfileNeedsSync(false);
    profile.setTheme(QStringLiteral("none"));
    profile.setLockMode(QStringLiteral("none"));
    profile.setLockedTabs(std::nullopt);
    profile.setUpdatedAt(Date::now());
    profile.setHasCompletedOnboarding(false);
    profile.setSyncCursor(0);
    profile.setHabitCompletionsCursor(QStringLiteral("1970-01-01T00:00:00.000Z"));
    profile.setEventStatesCursor(QStringLiteral("1970-01-01T00:00:00.000Z"));
}

bool CoreDataManager::resetProfileToFresh(CDUserProfile& profile)
{
    resetProfileFields(profile);
    // The widget's copies of the lock state go with the profile.
    for (const auto& key : m_defaults->keys(QStringLiteral("TevPlannerLockMirror.")))
        m_defaults->removeObject(key);
    return save(SaveOrigin::local);
}

bool CoreDataManager::clearAllLocalData()
{
    m_localStoreGeneration = wrappingIncrement(m_localStoreGeneration);
    m_localContentGeneration = wrappingIncrement(m_localContentGeneration);
    persistentContainer();
    StoreContext& context = viewContext();
    bool allDeleted = true;
    for (const auto& entity : clearingEntities) {
        auto deleted = context.batchDelete(entity, Predicate::all());
        if (!deleted) {
            allDeleted = false;
            if (!isRunningUnitTests()) {
                CrashEvent event;
                event.level = CrashLevel::Warning;
                event.message = QStringLiteral("Batch delete failed for ") + entity + QStringLiteral(": ") + deleted.error().localizedDescription();
                event.tags.insert(QStringLiteral("entity"), entity);
                event.fingerprint = {QStringLiteral("core-data-batch-delete-failure"), entity};
                CrashReporter::shared().capture(std::move(event));
            }
        }
    }
    auto profiles = context.fetch<CDUserProfile>(CDUserProfile::fetchRequest().sortedBy(QStringLiteral("createdAt")));
    std::vector<Row<CDUserProfile>> rows = profiles ? profiles.value() : std::vector<Row<CDUserProfile>>{};
    if (rows.size() >= 2) {
        if (!isRunningUnitTests()) {
            CrashEvent event;
            event.level = CrashLevel::Warning;
            event.message = QStringLiteral("Multiple CDUserProfile rows detected at clearAllLocalData (count=%1) — D4-P2-24 cleanup").arg(rows.size());
            event.fingerprint = {QStringLiteral("core-data-multi-profile-invariant")};
            CrashReporter::shared().capture(std::move(event));
        }
        for (size_t i = 1; i < rows.size(); ++i)
            context.deleteObject(rows[i]);
    }
    if (!rows.empty())
        resetProfileFields(*rows.front());
    for (const auto& key : m_defaults->keys(QStringLiteral("TevPlannerLockMirror.")))
        m_defaults->removeObject(key);
    m_cachedProfile.reset();
    clearTodoRepeatBookkeeping(*m_defaults);
    const bool saved = save(SaveOrigin::local);
    return saved && allDeleted;
}

Result<qint64> CoreDataManager::liveContentCount()
{
    persistentContainer();
    qint64 total = 0;
    for (const auto& entity : documentEntities) {
        auto n = viewContext().count(FetchRequest(entity).where(Predicate::equals(QStringLiteral("markedAsDeleted"), false)));
        if (!n)
            return n.error().toError();
        total += n.value();
    }
    return total;
}

QMap<QString, qint64> CoreDataManager::settledTombstoneCount()
{
    persistentContainer();
    QMap<QString, qint64> counts;
    const Predicate settled = Predicate::equals(QStringLiteral("markedAsDeleted"), true)
        && Predicate::equals(QStringLiteral("needsSync"), false);
    for (const auto& entity : documentEntities) {
        auto n = viewContext().count(FetchRequest(entity).where(settled));
        if (n && n.value() >= 1)
            counts.insert(entity, n.value());
    }
    return counts;
}

// ---- Kept server-document extras ----------------------------------------------------------------

void CoreDataManager::updateKeptBlob(StoreObject& row, const std::optional<KeptBlob>& blob)
{
    const auto raw = row.value(u"blobRawJSON").toData();
    const auto known = row.value(u"blobRawKnownJSON").toData();
    if (!blob && !raw && !known)
        return;
    if (blob && raw == blob->raw && known == blob->known)
        return;
    row.setValue(u"blobRawJSON", blob ? StoreValue(blob->raw) : StoreValue());
    row.setValue(u"blobRawKnownJSON", blob ? StoreValue(blob->known) : StoreValue());
}

QString CoreDataManager::currentBuildStamp()
{
    // A part the bundle lacks (or holds as something other than text) is "?".
    static const QString stamp = [] {
        const QVariantMap info = BuildConfiguration::infoDictionary();
        auto part = [&](const char* key) {
            const QVariant v = info.value(QString::fromLatin1(key));
            return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("?");
        };
        return part(BuildConfiguration::shortVersionKey) + QLatin1Char('+') + part(BuildConfiguration::bundleVersionKey);
    }();
    return stamp;
}

void CoreDataManager::setBlobBackfillPass(const QString& entityName, BlobRederive rederive)
{
    m_blobPasses.insert(entityName, std::move(rederive));
}

const QStringList& CoreDataManager::blobBackfillEntities()
{
    static const QStringList order{QStringLiteral("CDGoal"), QStringLiteral("CDHabit"), QStringLiteral("CDTodo"),
                                   QStringLiteral("CDNote"), QStringLiteral("CDJournalEntry"), QStringLiteral("CDNoteFolder")};
    return order;
}

void CoreDataManager::backfillBlobExtrasIfNewBuild()
{
    const QString stamp = currentBuildStamp();
    if (m_defaults->string(blobBackfillBuildKey) == stamp)
        return;
    persistentContainer();
    bool everyKind = true;
    for (const auto& entity : blobBackfillEntities()) {
        const auto pass = m_blobPasses.value(entity);
        if (!requireWiring(bool(pass), QStringLiteral("kept-blob back-fill pass of ") + entity)) {
            everyKind = false;
            continue;
        }
        auto rows = viewContext().fetch(FetchRequest(entity).where(
            Predicate::isNotNull(QStringLiteral("blobRawJSON")) && Predicate::equals(QStringLiteral("markedAsDeleted"), false)));
        if (!rows)
            continue;
        for (const auto& row : rows.value()) {
            const auto raw = row->value(u"blobRawJSON").toData();
            const auto known = row->value(u"blobRawKnownJSON").toData();
            if (!raw || !known)
                continue;
            auto result = pass(*row, *raw, *known);
            if (!result)
                continue;
            if (result->apply) {
                const bool needsSync = row->value(u"needsSync").toBool().value_or(false);
                const StoreValue lastModified = row->value(u"lastModified");
                const StoreValue serverVersion = row->value(u"serverVersion");
                result->apply();
                row->setValue(u"needsSync", needsSync);
                row->setValue(u"lastModified", lastModified);
                row->setValue(u"serverVersion", serverVersion);
            }
            updateKeptBlob(*row, result->stillHasExtras ? std::optional<KeptBlob>(KeptBlob{*raw, result->knownNow})
                                                        : std::nullopt);
        }
    }
    (void)save(SaveOrigin::local);
    if (everyKind)
        m_defaults->set(blobBackfillBuildKey, stamp);
}

// ---- Pending work and sync metadata ---------------------------------------------------------------

qint64 CoreDataManager::unsyncedChangeCount(StoreContext& context)
{
    qint64 total = 0;
    // A kind whose count fails counts as one change: sign-out then asks rather than taking an
    // unread queue for an empty one.
    auto add = [&](const FetchRequest& request) {
        auto n = context.count(request);
        total += n ? std::max<qint64>(n.value(), 0) : 1;
    };
    for (const auto& entity : {QStringLiteral("CDGoal"), QStringLiteral("CDHabit"), QStringLiteral("CDHabitCompletion"),
                               QStringLiteral("CDTodo"), QStringLiteral("CDNote"), QStringLiteral("CDNoteFolder"),
                               QStringLiteral("CDJournalEntry"), QStringLiteral("CDEventState")})
        add(FetchRequest(entity).where(Predicate::equals(QStringLiteral("needsSync"), true)));
    add(FetchRequest(QStringLiteral("CDEventState"))
            .where(Predicate::equals(QStringLiteral("needsSync"), false) && Predicate::equals(QStringLiteral("markedAsDeleted"), false)
                   && Predicate::equals(QStringLiteral("sortOrderSync"), 1)));
    for (const auto& flag : {QStringLiteral("profileNeedsSync"), QStringLiteral("profilePhotoNeedsSync"),
                             QStringLiteral("onboardingProfileNeedsSync")})
        add(FetchRequest(QStringLiteral("CDUserProfile")).where(Predicate::equals(flag, true)));
    return total;
}

bool CoreDataManager::anyRow(const Predicate& predicate, bool countsErrorAsMatch)
{
    persistentContainer();
    for (const auto& entity : documentEntities) {
        auto n = viewContext().count(FetchRequest(entity).where(predicate).limit(1));
        if (!n) {
            if (countsErrorAsMatch)
                return true;
            continue;
        }
        if (n.value() > 0)
            return true;
    }
    return false;
}

QString CoreDataManager::entityForSyncKind(const QString& kind)
{
    static const QHash<QString, QString> map{{QStringLiteral("note"), QStringLiteral("CDNote")},
                                             {QStringLiteral("journalEntry"), QStringLiteral("CDJournalEntry")},
                                             {QStringLiteral("goal"), QStringLiteral("CDGoal")},
                                             {QStringLiteral("todo"), QStringLiteral("CDTodo")},
                                             {QStringLiteral("habit"), QStringLiteral("CDHabit")},
                                             {QStringLiteral("noteFolder"), QStringLiteral("CDNoteFolder")}};
    return map.value(kind);
}

LocalSyncMetadataMaps CoreDataManager::localSyncMetadata(const QString& kind, const std::vector<Uuid>& ids, bool memoizeRows)
{
    LocalSyncMetadataMaps maps;
    const QString entity = entityForSyncKind(kind);
    if (ids.empty() || entity.isEmpty())
        return maps;
    persistentContainer();
    const bool isTodo = entity == CDTodo::entityName();
    const auto take = [&](const auto& value) {
        const auto id = value(u"id").toUuid();
        const auto lastModified = value(u"lastModified").toDate();
        const auto version = value(u"serverVersion").toInteger();
        if (!id || !lastModified || !version || *version < std::numeric_limits<qint32>::min()
            || *version > std::numeric_limits<qint32>::max())
            return;
        LocalSyncMetadata meta;
        meta.lastModified = *lastModified;
        meta.serverVersion = qint32(*version);
        meta.needsSync = value(u"needsSync").toBool().value_or(false);
        meta.isInRepeatSeries = isTodo && value(u"repeatSeries").toUuid().has_value();
        if (value(u"markedAsDeleted").toBool().value_or(false))
            maps.softDeleted.insert(*id, meta);
        else
            maps.live.insert(*id, meta);
    };
    if (memoizeRows) {
        StoreContext& context = viewContext();
        if (!context.memoizeRowsWithIds(entity, ids))
            return maps;
        for (const auto& id : ids) {
            if (const auto* rows = context.memoizedRowsWithId(entity, id)) {
                for (const auto& row : *rows)
                    take([&row](QStringView key) { return row->value(key); });
            }
        }
        return maps;
    }
    QStringList keys{QStringLiteral("id"), QStringLiteral("lastModified"), QStringLiteral("serverVersion"),
                     QStringLiteral("needsSync"), QStringLiteral("markedAsDeleted")};
    if (isTodo)
        keys << QStringLiteral("repeatSeries");
    auto rows = viewContext().fetchValues(FetchRequest(entity).where(Predicate::in(QStringLiteral("id"), ids)).properties(keys));
    if (!rows)
        return maps;
    for (const auto& row : rows.value())
        take([&row](QStringView key) { return row.value(key); });
    return maps;
}

void CoreDataManager::setServerVersion(qint32 version, const Uuid& rowId, const QString& entityName, bool deferSave)
{
    persistentContainer();
    if (const auto* memo = viewContext().memoizedRowsWithId(entityName, rowId)) {
        if (memo->empty())
            return;
        memo->front()->setValue(u"serverVersion", StoreValue(qint64(version)));
    } else {
        auto rows = viewContext().fetch(FetchRequest(entityName).where(Predicate::equals(QStringLiteral("id"), rowId)).limit(1));
        if (!rows || rows.value().empty())
            return;
        rows.value().front()->setValue(u"serverVersion", StoreValue(qint64(version)));
    }
    if (!deferSave)
        (void)save(SaveOrigin::local);
}

bool CoreDataManager::isLiveSeries(const Uuid& seriesId)
{
    persistentContainer();
    auto row = viewContext().fetchFirst<CDTodo>(CDTodo::fetchRequest().where(
        Predicate::equals(QStringLiteral("repeatSeries"), seriesId) && Predicate::equals(QStringLiteral("markedAsDeleted"), false)));
    if (!row || !row.value())
        return false;
    const auto id = row.value()->id();
    if (!requireWiring(bool(m_seriesRuleLookup), QStringLiteral("to-do series rule lookup")) || !id)
        return false;
    return m_seriesRuleLookup(*id);
}

Result<bool> CoreDataManager::isSeriesIdTaken(const Uuid& id)
{
    persistentContainer();
    auto n = viewContext().count(CDTodo::fetchRequest().where(Predicate::equals(QStringLiteral("id"), id)
                                                               || Predicate::equals(QStringLiteral("repeatSeries"), id)));
    if (!n)
        return n.error().toError();
    return n.value() > 0;
}

} // namespace tev
