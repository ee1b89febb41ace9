#include "TevMac/Commands/MacUndoCommands.h"

#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Day/MacFindUndoRoute.h"
#include "TevMac/Kit/MacSystemBeep.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace tev {

namespace {

QString undoTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("MacUndoCommands", text, comment);
}

struct FieldHistory {
    bool canUndo = false;
    bool canRedo = false;
};

std::optional<FieldHistory> fieldHistory(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly() ? std::nullopt : std::optional(FieldHistory {line->isUndoAvailable(), line->isRedoAvailable()});
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isReadOnly() ? std::nullopt
                                   : std::optional(FieldHistory {plain->document()->isUndoAvailable(), plain->document()->isRedoAvailable()});
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        return rich->isReadOnly() ? std::nullopt
                                  : std::optional(FieldHistory {rich->document()->isUndoAvailable(), rich->document()->isRedoAvailable()});
    return std::nullopt;
}

void fieldUndo(QWidget* widget, bool redo)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        redo ? line->redo() : line->undo();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        redo ? plain->redo() : plain->undo();
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        redo ? rich->redo() : rich->undo();
}

std::optional<MacSection> sectionTag(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return macSectionFromRaw(value.toString());
}

// The manager published by the focus widget or an ancestor below the window.
UndoManager* publishedBelow(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget())
        if (UndoManager* manager = macUndoManagerOf(w))
            return manager;
    return nullptr;
}

} // namespace

MacUndoCommands::MacUndoCommands(QObject* parent) : QObject(parent), m_model(this)
{
    m_model.source = [this] { return read(); };
    connect(&m_model, &MacUndoMenuModel::changed, this, &MacUndoCommands::changed);
    connect(&MacFindUndoRoute::shared(), &MacFindUndoRoute::changed, this, [this] { m_model.refreshNow(); });
}

QWidget* MacUndoCommands::window() const
{
    return keyWindow ? keyWindow() : QApplication::activeWindow();
}

QWidget* MacUndoCommands::focusTextField(QWidget* window)
{
    if (!window)
        return nullptr;
    QWidget* focus = window->focusWidget();
    const auto history = fieldHistory(focus);
    // A field with no typing to undo leaves Undo (and the keys) to the window, as its key filter
    // lets Ctrl+Z through then.
    if (!history || !history->canUndo)
        return nullptr;
    return focus;
}

UndoManager* MacUndoCommands::keyWindowUndoManager() const
{
    QWidget* key = window();
    if (!key)
        return nullptr;
    // After a replacement from a note's find field, Undo there belongs to the note.
    if (UndoManager* note = MacFindUndoRoute::shared().undoManager(key))
        return note;
    if (UndoManager* published = publishedBelow(key))
        return published;
    if (focusTextField(key))
        return nullptr;
    return macUndoManagerOf(key);
}

MacUndoMenuModel::State MacUndoCommands::read() const
{
    MacUndoMenuModel::State state;
    QWidget* key = window();
    if (!key)
        return state;
    if (!publishedBelow(key) && !MacFindUndoRoute::shared().undoManager(key)) {
        if (QWidget* field = focusTextField(key)) {
            const auto history = fieldHistory(field);
            state.canUndo = history->canUndo;
            state.canRedo = history->canRedo;
            state.undoTitle = state.canUndo ? undoTr("Undo Typing") : QString();
            state.redoTitle = state.canRedo ? undoTr("Redo Typing") : QString();
            return state;
        }
    }
    UndoManager* manager = keyWindowUndoManager();
    if (!manager)
        return state;
    state.canUndo = manager->canUndo();
    state.canRedo = manager->canRedo();
    state.undoTitle = manager->undoMenuItemTitle();
    state.redoTitle = manager->redoMenuItemTitle();
    if (state.canUndo)
        state.undoSection = sectionTag(manager->undoActionUserInfoValue(MacUndoKeys::section()));
    if (state.canRedo)
        state.redoSection = sectionTag(manager->redoActionUserInfoValue(MacUndoKeys::section()));
    return state;
}

void MacUndoCommands::startObserving()
{
    if (m_observing)
        return;
    m_observing = true;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this] { follow(); });
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] { follow(); });
    }
    follow();
}

void MacUndoCommands::follow()
{
    UndoManager* manager = keyWindowUndoManager();
    QWidget* key = window();
    QWidget* field = key ? focusTextField(key) : nullptr;
    if (!field && key && fieldHistory(key->focusWidget()))
        field = key->focusWidget(); // followed so its first typing brings the menu to it
    if (manager != m_followed || field != m_followedField) {
        for (const auto& c : std::as_const(m_managerConnections))
            disconnect(c);
        m_managerConnections.clear();
        m_followed = manager;
        m_followedField = field;
        // Following again ends with one refresh of the model.
        const auto refresh = [this] { follow(); };
        if (manager)
            m_managerConnections.append(connect(manager, &UndoManager::stacksChanged, this, refresh));
        if (auto* line = qobject_cast<QLineEdit*>(field))
            m_managerConnections.append(connect(line, &QLineEdit::textChanged, this, refresh));
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
            m_managerConnections.append(connect(plain->document(), &QTextDocument::contentsChanged, this, refresh));
        else if (auto* rich = qobject_cast<QTextEdit*>(field))
            m_managerConnections.append(connect(rich->document(), &QTextDocument::contentsChanged, this, refresh));
    }
    m_model.refreshNow();
}

bool MacUndoCommands::allows(std::optional<MacSection> section) const
{
    if (section && lock.isTabLocked && lock.isTabLocked(*section))
        return false;
    QWidget* key = window();
    if (key && lock.keyWindowContentLocked && lock.keyWindowContentLocked(key))
        return false;
    return !(lock.isAppLocked && lock.isAppLocked());
}

void MacUndoCommands::undo() { run(false); }
void MacUndoCommands::redo() { run(true); }

void MacUndoCommands::run(bool redo)
{
    m_model.refreshNow();
    const auto& state = m_model.state();
    if (!(redo ? state.canRedo && redoAllowed() : state.canUndo && undoAllowed())) {
        macSystemBeep();
        return;
    }
    UndoManager* manager = keyWindowUndoManager();
    const auto gate = manager ? MacUndoNoteGate::asked(*manager, redo) : std::nullopt;
    const MacUndoNoteGate::LockFacts facts = lock.noteFacts ? lock.noteFacts() : MacUndoNoteGate::LockFacts {};
    if (gate && MacUndoNoteGate::needsAsk(*gate, facts) && lock.authenticate) {
        QPointer<UndoManager> asked(manager);
        QPointer<MacUndoCommands> self(this);
        const MacUndoNoteGate::Asked question = *gate;
        lock.authenticate([self, asked, question, redo](bool granted) {
            if (!granted || !self || !asked)
                return;
            // The stack changed while the question was up: nothing runs.
            const auto now = MacUndoNoteGate::asked(*asked, redo);
            if (!now || !(*now == question))
                return;
            QSet<Uuid>& passing = MacUndoNoteGate::passing();
            if (const Uuid* note = std::get_if<Uuid>(&question))
                passing = {*note};
            else
                for (const Uuid& id : std::get<MacUndoLibraryGate>(question).noteIds)
                    passing.insert(id);
            redo ? asked->redo() : asked->undo();
            passing.clear();
            self->m_model.refreshNow();
        });
        return;
    }
    perform(redo);
}

void MacUndoCommands::perform(bool redo)
{
    QWidget* key = window();
    UndoManager* manager = keyWindowUndoManager();
    if (manager) {
        redo ? manager->redo() : manager->undo();
    } else if (QWidget* field = focusTextField(key)) {
        fieldUndo(field, redo);
    }
    m_model.refreshNow();
}

} // namespace tev
