#pragma once

#include "TevMac/Commands/MacUndoMenuModel.h"
#include "TevMac/Day/MacUndoTarget.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace tev {

class UndoManager;

// Undo and Redo of the Edit menu for the key window. The stack they describe, in order: the
// undo manager the focus widget or an ancestor below its window publishes
// (`macSetUndoManager`); else the focus widget's own typing while an editable line, plain-text
// or rich-text field has some to undo; else the window's manager. Steps tagged with a locked section
// or run in a locked window are refused; a step of a locked note asks first.
class MacUndoCommands : public QObject {
    Q_OBJECT
public:
    struct Lock {
        std::function<bool(MacSection)> isTabLocked;
        std::function<bool()> isAppLocked;
        // Whether the content of this key window is locked (its place's section, or its note).
        std::function<bool(QWidget*)> keyWindowContentLocked;
        std::function<MacUndoNoteGate::LockFacts()> noteFacts;
        // Asks the device owner; calls back with whether it was granted.
        std::function<void(std::function<void(bool)>)> authenticate;
    };

    explicit MacUndoCommands(QObject* parent = nullptr);

    Lock lock;
    // The window the commands act for; unset: QApplication::activeWindow().
    std::function<QWidget*()> keyWindow;

    MacUndoMenuModel& model() { return m_model; }
    // Follows focus and window changes and the managers' notifications.
    void startObserving();

    UndoManager* keyWindowUndoManager() const;
    bool allows(std::optional<MacSection> section) const;
    bool undoAllowed() const { return allows(m_model.state().undoSection); }
    bool redoAllowed() const { return allows(m_model.state().redoSection); }

    void undo();
    void redo();

    // The focus widget when it is an editable field with typing to undo.
    static QWidget* focusTextField(QWidget* window);

signals:
    void changed();

private:
    QWidget* window() const;
    void run(bool redo);
    void perform(bool redo);
    MacUndoMenuModel::State read() const;
    void follow();

    MacUndoMenuModel m_model;
    QPointer<UndoManager> m_followed;
    QPointer<QWidget> m_followedField;
    QList<QMetaObject::Connection> m_managerConnections;
    bool m_observing = false;
};

} // namespace tev
