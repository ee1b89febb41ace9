#include "TevMac/Day/MacUndoTarget.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tev {

namespace {
MacSections::KeyWindowFacts& keyWindowFactsSlot()
{
    static MacSections::KeyWindowFacts facts;
    return facts;
}

struct UndoTargetBox {};
const UndoTargetBox undoTargetBox{};

struct SectionUndoStep {
    std::function<void()> run;
    std::function<void()> opposite;
    QPointer<UndoManager> manager;
    MacSectionUndo tags;
};

void registerSectionStep(UndoManager& manager, SectionUndoStep step)
{
    const MacSectionUndo tags = step.tags;
    manager.registerUndo(macUndoTarget(), [step = std::move(step)]() mutable {
        step.run();
        UndoManager* manager = step.manager.data();
        if (!manager)
            return;
        SectionUndoStep next{step.opposite, step.run, step.manager, step.tags};
        std::swap(next.tags.undoGate, next.tags.redoGate);
        registerSectionStep(*manager, std::move(next));
    });
    manager.setActionName(tags.actionName);
    tagSection(manager, tags.section);
    if (tags.noteId)
        manager.setActionUserInfoValue(MacUndoKeys::note(), tags.noteId->uuidString());
    if (tags.undoGate)
        manager.setActionUserInfoValue(MacUndoKeys::noteLibrary(), QVariant::fromValue(*tags.undoGate));
}
} // namespace

std::optional<MacSection> MacSections::forPlace(const QString& place)
{
    const QString head = place.section(QLatin1Char('.'), 0, 0);
    if (head == QLatin1String("calendar"))
        return MacSection::today;
    if (head == QLatin1String("habits"))
        return MacSection::habits;
    if (head == QLatin1String("goals") || head == QLatin1String("countdowns"))
        return MacSection::goals;
    if (head == QLatin1String("notes"))
        return MacSection::notes;
    if (head == QLatin1String("journal"))
        return MacSection::journal;
    return std::nullopt;
}

void MacSections::setKeyWindowFacts(KeyWindowFacts facts)
{
    keyWindowFactsSlot() = std::move(facts);
}

std::optional<MacSection> MacSections::forKeyWindow()
{
    const KeyWindowFacts& facts = keyWindowFactsSlot();
    QWidget* key = facts.keyWindow ? facts.keyWindow() : QApplication::activeWindow();
    QWidget* main = facts.mainWindow ? facts.mainWindow() : nullptr;
    if (key && key != main && facts.isNoteWindow && facts.isNoteWindow(key))
        return MacSection::notes;
    return facts.mainPlaceRawValue ? forPlace(facts.mainPlaceRawValue()) : std::nullopt;
}

QString MacUndoKeys::section()
{
    static const QString key = QStringLiteral("com.brindlewharf.tev.mac.section");
    return key;
}

QString MacUndoKeys::note()
{
    static const QString key = QStringLiteral("com.brindlewharf.tev.mac.note");
    return key;
}

QString MacUndoKeys::noteLibrary()
{
    static const QString key = QStringLiteral("com.brindlewharf.tev.mac.note-library");
    return key;
}

const void* macUndoTarget()
{
    return &undoTargetBox;
}

void tagSection(UndoManager& manager, std::optional<MacSection> section)
{
    if (section)
        manager.setActionUserInfoValue(MacUndoKeys::section(), macSectionRaw(*section));
}

void registerSectionUndo(UndoManager& manager, const MacSectionUndo& tags, std::function<void()> undo,
                         std::function<void()> redo)
{
    registerSectionStep(manager, SectionUndoStep{std::move(undo), std::move(redo), &manager, tags});
}

namespace {
constexpr char undoManagerProperty[] = "macUndoManager";
}

void macSetUndoManager(QWidget* widget, UndoManager* manager)
{
    if (widget)
        widget->setProperty(undoManagerProperty, QVariant::fromValue(QPointer<QObject>(manager)));
}

UndoManager* macUndoManagerOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QVariant held = widget->property(undoManagerProperty);
    if (!held.canConvert<QPointer<QObject>>())
        return nullptr;
    return qobject_cast<UndoManager*>(held.value<QPointer<QObject>>().data());
}

std::optional<MacUndoNoteGate::Asked> MacUndoNoteGate::asked(const UndoManager& manager, bool redo)
{
    if (redo ? !manager.canRedo() : !manager.canUndo())
        return std::nullopt;
    const auto value = [&](const QString& key) {
        return redo ? manager.redoActionUserInfoValue(key) : manager.undoActionUserInfoValue(key);
    };
    const QVariant note = value(MacUndoKeys::note());
    if (note.typeId() == QMetaType::QString) {
        const auto id = Uuid::fromString(note.toString());
        if (id)
            return Asked(*id);
    }
    const QVariant library = value(MacUndoKeys::noteLibrary());
    if (library.canConvert<MacUndoLibraryGate>() && library.userType() == qMetaTypeId<MacUndoLibraryGate>())
        return Asked(library.value<MacUndoLibraryGate>());
    return std::nullopt;
}

bool MacUndoNoteGate::needsAsk(const Asked& gate, const LockFacts& facts)
{
    if (const Uuid* note = std::get_if<Uuid>(&gate))
        return facts.noteIsLocked && facts.noteIsLocked(*note) && !facts.unlockedNotes.contains(*note);
    const auto& library = std::get<MacUndoLibraryGate>(gate);
    switch (library.action) {
    case NoteRowAction::moveToFolder:
    case NoteRowAction::unlock:
    case NoteRowAction::archive:
    case NoteRowAction::moveToTrash:
    case NoteRowAction::deletePermanently: break;
    default: return false;
    }
    for (const Uuid& id : library.noteIds)
        if (facts.noteIsLockedIncludingDeleted && facts.noteIsLockedIncludingDeleted(id) && !facts.unlockedNotes.contains(id))
            return true;
    return false;
}

QSet<Uuid>& MacUndoNoteGate::passing()
{
    static QSet<Uuid> notes;
    return notes;
}

} // namespace tev
