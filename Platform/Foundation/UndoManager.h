#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace tev {

// An undo manager with the semantics the application's undo code is written against:
//
// - Actions are registered against a target (any object identity; only used to find and
//   remove actions) with a handler that captures everything it needs.
// - Actions are collected in groups; one group is one Undo or Redo step. Registering
//   while no group is open opens one automatically when `groupsByEvent` is on (the
//   default); that group closes when control returns to the event loop, or before the
//   next undo() / redo(). With `groupsByEvent` off, a registration outside any group
//   forms a group of its own.
// - Groups nest (beginUndoGrouping()/endUndoGrouping()); closing a nested group moves its
//   actions and user-info tags into the enclosing group, but not its action name, which
//   is why callers set the name again when groupingLevel() is still above 0.
// - Registering outside undo/redo pushes onto the undo stack and clears the redo stack.
//   While undo() runs a group's handlers (in reverse order of registration), whatever
//   they register goes into one new redo group; while redo() runs, into one new undo
//   group. That group starts with the undone group's action name (not its tags). A
//   handler that registers its opposite step so makes Undo and Redo alternate.
// - Action names and user-info values are set on the innermost open group, or, with no
//   group open, on the most recent group of the stack being filled (the redo stack while
//   undoing, else the undo stack).
// - levelsOfUndo (0: unlimited) caps both stacks; the oldest groups are dropped.
//
// Main thread only. Handlers may register, group, set names and tags, and remove actions
// by target; a handler that calls undo() or redo() on its own manager is ignored.
class UndoManager : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // ---- Registration ----
    // Ignored (the handler is dropped) while registration is disabled or target is null.
    void registerUndo(const void* target, Handler handler);
    void setActionName(const QString& name);
    // Tags of the group being built (see above); an invalid QVariant removes the key.
    void setActionUserInfoValue(const QString& key, const QVariant& value);

    // Nested counter: registrations are dropped while it is above zero.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabledCount == 0; }

    // ---- Grouping ----
    void beginUndoGrouping();
    // Closing with no group open is a programming error: logged and ignored.
    void endUndoGrouping();
    int groupingLevel() const { return static_cast<int>(m_openGroups.size()); }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool on);

    // ---- Undo and redo ----
    bool canUndo() const;
    bool canRedo() const;
    // Closes an automatic top-level group first; with an explicit group still open it is a
    // programming error (logged and ignored), as is calling it while undoing or redoing.
    void undo();
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    // Names and tags of the next step of each side (empty / invalid when there is none).
    QString undoActionName() const;
    QString redoActionName() const;
    QVariant undoActionUserInfoValue(const QString& key) const;
    QVariant redoActionUserInfoValue(const QString& key) const;
    // "Undo" or "Undo <name>", "Redo" or "Redo <name>" (translatable).
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;
    static QString undoMenuTitle(const QString& actionName);
    static QString redoMenuTitle(const QString& actionName);

    // ---- Clearing and limits ----
    // Empties both stacks and the open groups (which stay open) and re-enables registration.
    void removeAllActions();
    // Removes every action registered with target from both stacks and from open groups;
    // groups left empty disappear.
    void removeAllActions(const void* target);
    int levelsOfUndo() const { return m_levelsOfUndo; }
    void setLevelsOfUndo(int levels);

    // Number of steps on each side (for tests and diagnostics).
    int undoCount() const { return static_cast<int>(m_undoStack.size()); }
    int redoCount() const { return static_cast<int>(m_redoStack.size()); }

signals:
    void checkpoint();
    void didOpenUndoGroup();
    void willCloseUndoGroup();
    // Emitted after the group closed; groupingLevel() already gives the new level.
    void didCloseUndoGroup();
    void willUndoChange();
    void didUndoChange();
    void willRedoChange();
    void didRedoChange();
    // Anything that can change canUndo/canRedo, the titles or the tags of the next steps.
    void stacksChanged();

private:
    struct Action {
        const void* target = nullptr;
        Handler handler;
    };
    struct Group {
        std::vector<Action> actions;
        QString actionName;
        QHash<QString, QVariant> userInfo;
    };
    enum class Side { undo, redo };

    void closeGroupInternal();
    void pushGroup(Group group, Side side);
    void trim(std::vector<Group>& stack) const;
    void perform(Side side);
    Group* groupBeingNamed();
    const Group* nextGroup(Side side) const;
    void scheduleAutomaticClose();

    std::vector<Group> m_undoStack; // oldest first
    std::vector<Group> m_redoStack;
    std::vector<Group> m_openGroups; // outermost first
    Side m_openSide = Side::undo;    // where the outermost open group will go
    bool m_automaticGroupOpen = false;
    bool m_closeScheduled = false;
    bool m_groupsByEvent = true;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disabledCount = 0;
    int m_levelsOfUndo = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tev
