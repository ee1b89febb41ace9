#include "TevMac/Store/CoreDataModels.h"

#include "TevMac/Store/CoreDataManager.h"

#include <algorithm>

namespace tev {

#define TEV_ATTRIBUTE_DESCRIPTION(T, name, Name) AttributeDescription{QStringLiteral(#name), AttributeType::T, {}},

#define TEV_ENTITY_NAME(Cls)                                                                       \
    const QString& Cls::entityName()                                                               \
    {                                                                                              \
        static const QString name = QStringLiteral(#Cls);                                          \
        return name;                                                                               \
    }

TEV_ENTITY_NAME(CDTodo)
TEV_ENTITY_NAME(CDGoal)
TEV_ENTITY_NAME(CDHabit)
TEV_ENTITY_NAME(CDHabitCompletion)
TEV_ENTITY_NAME(CDJournalEntry)
TEV_ENTITY_NAME(CDNote)
TEV_ENTITY_NAME(CDNoteFolder)
TEV_ENTITY_NAME(CDEventState)
TEV_ENTITY_NAME(CDUserProfile)

namespace {

const QString epochCursor = QStringLiteral("1970-01-01T00:00:00.000Z");

template <class T>
std::shared_ptr<EntityDescription> describe(std::vector<AttributeDescription> attributes, std::vector<IndexDescription> indexes)
{
    return std::make_shared<EntityDescription>(T::entityName(), std::move(attributes), std::move(indexes),
                                               [] { return std::static_pointer_cast<StoreObject>(std::make_shared<T>()); });
}

void setDefault(std::vector<AttributeDescription>& attributes, const QString& name, StoreValue value)
{
    for (auto& attribute : attributes) {
        if (attribute.name == name)
            attribute.defaultValue = std::move(value);
    }
}

// Indexes every document entity needs: lookups by id and the dirty filters. The live-row
// filter gets none: nearly every row is live, and walking such an index costs more than a scan.
std::vector<IndexDescription> documentIndexes(std::vector<IndexDescription> more = {})
{
    std::vector<IndexDescription> indexes{{{QStringLiteral("id")}},
                                          {{QStringLiteral("needsSync"), QStringLiteral("markedAsDeleted")}}};
    indexes.insert(indexes.end(), more.begin(), more.end());
    return indexes;
}

std::shared_ptr<const StoreModel> buildModel()
{
    std::vector<AttributeDescription> journal{TEV_CDJOURNALENTRY_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)};
    setDefault(journal, QStringLiteral("schemaVersion"), StoreValue(1));
    std::vector<AttributeDescription> note{TEV_CDNOTE_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)};
    setDefault(note, QStringLiteral("schemaVersion"), StoreValue(1));
    std::vector<AttributeDescription> profile{TEV_CDUSERPROFILE_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)};
    setDefault(profile, QStringLiteral("habitCompletionsCursor"), StoreValue(epochCursor));
    setDefault(profile, QStringLiteral("eventStatesCursor"), StoreValue(epochCursor));

    std::vector<std::shared_ptr<EntityDescription>> entities{
        describe<CDTodo>({TEV_CDTODO_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)},
                         documentIndexes({{{QStringLiteral("dueDate")}}, {{QStringLiteral("repeatSeries")}}})),
        describe<CDGoal>({TEV_CDGOAL_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)}, documentIndexes()),
        describe<CDHabit>({TEV_CDHABIT_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)}, documentIndexes()),
        describe<CDHabitCompletion>({TEV_CDHABITCOMPLETION_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)},
                                    {{{QStringLiteral("id")}},
                                     {{QStringLiteral("habitId"), QStringLiteral("date")}},
                                     {{QStringLiteral("needsSync")}}}),
        describe<CDJournalEntry>(journal, documentIndexes({{{QStringLiteral("date")}}})),
        describe<CDNote>(note, documentIndexes({{{QStringLiteral("folderId")}}})),
        describe<CDNoteFolder>({TEV_CDNOTEFOLDER_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)}, documentIndexes()),
        describe<CDEventState>({TEV_CDEVENTSTATE_ATTRIBUTES(TEV_ATTRIBUTE_DESCRIPTION)},
                               {{{QStringLiteral("id")}},
                                {{QStringLiteral("externalEventIdentifier")}},
                                {{QStringLiteral("eventIdentifier")}},
                                {{QStringLiteral("eventDate")}},
                                {{QStringLiteral("needsSync")}}}),
        describe<CDUserProfile>(profile, {{{QStringLiteral("createdAt")}}}),
    };
    return std::make_shared<StoreModel>(QStringLiteral("Tev"), 1, std::move(entities));
}

} // namespace

const std::shared_ptr<const StoreModel>& tevStoreModel()
{
    static const std::shared_ptr<const StoreModel> model = buildModel();
    return model;
}

namespace StoreEntities {

const QStringList& contentEntityNames()
{
    static const QStringList names{QStringLiteral("CDTodo"), QStringLiteral("CDGoal"), QStringLiteral("CDHabit"),
                                   QStringLiteral("CDNote"), QStringLiteral("CDNoteFolder"), QStringLiteral("CDJournalEntry")};
    return names;
}

const QStringList& syncBookkeepingKeys()
{
    static const QStringList keys{QStringLiteral("needsSync"), QStringLiteral("serverVersion"),
                                  QStringLiteral("blobRawJSON"), QStringLiteral("blobRawKnownJSON")};
    return keys;
}

const QStringList& syncedEntityNames()
{
    static const QStringList names{QStringLiteral("CDGoal"),       QStringLiteral("CDHabit"),
                                   QStringLiteral("CDTodo"),       QStringLiteral("CDNote"),
                                   QStringLiteral("CDNoteFolder"), QStringLiteral("CDJournalEntry"),
                                   QStringLiteral("CDHabitCompletion"), QStringLiteral("CDEventState")};
    return names;
}

} // namespace StoreEntities

// ---- Lock settings on the profile -------------------------------------------------------

LockMode CDUserProfile::appLockMode() const
{
    const QString raw = lockMode().value_or(QStringLiteral("none"));
    if (raw == QLatin1String("app"))
        return LockMode::app;
    if (raw == QLatin1String("tabs"))
        return LockMode::tabs;
    return LockMode::none;
}

void CDUserProfile::setAppLockMode(LockMode mode)
{
    setLockMode(rawValue(mode));
    if (mode != LockMode::tabs)
        setLockedTabs(std::nullopt);
    setUpdatedAt(Date::now());
}

QSet<LockableTab> CDUserProfile::appLockedTabs() const
{
    QSet<LockableTab> tabs;
    const QString stored = lockedTabs().value_or(QString());
    if (stored.isEmpty())
        return tabs;
    for (QString part : stored.split(QLatin1Char(','))) {
        // Spaces and tabs only: line breaks are not trimmed.
        while (!part.isEmpty() && (part.front() == QLatin1Char(' ') || part.front() == QLatin1Char('\t')))
            part.remove(0, 1);
        while (!part.isEmpty() && (part.back() == QLatin1Char(' ') || part.back() == QLatin1Char('\t')))
            part.chop(1);
        if (auto tab = lockableTabFromRaw(part))
            tabs.insert(*tab);
    }
    return tabs;
}

void CDUserProfile::setAppLockedTabs(const QSet<LockableTab>& tabs)
{
    if (tabs.isEmpty()) {
        setLockedTabs(std::nullopt);
    } else {
        QStringList raws;
        for (LockableTab tab : tabs)
            raws << rawValue(tab);
        std::sort(raws.begin(), raws.end());
        setLockedTabs(raws.join(QLatin1Char(',')));
    }
    setUpdatedAt(Date::now());
}

bool CDUserProfile::resetToFresh()
{
    if (CoreDataManager* manager = CoreDataManager::owning(context()))
        return manager->resetProfileToFresh(*this);
    CoreDataManager::resetProfileFields(*this);
    return false;
}

} // namespace tev
