#pragma once

#include "TevMac/Commands/MacCommandState.h"

#include <QHash>
#include <QMenuBar>
#include <QPointer>

class QAction;
class QMenu;

namespace tev {

class MacCommands;

// The menu bar of a document window, built from the command table: one QAction per entry, with
// the Part's key bound in the window (`Qt::WindowShortcut`) unless the focused widget answers
// it. It re-evaluates the command state once after inputs changed (before the next key or menu
// at the latest) and applies only what changed, so a shortcut always fires against its
// action's current key and enabled state.
class MacMenuBar : public QMenuBar {
    Q_OBJECT
public:
    // Gives `window` its own bar (the layout's menu bar when it has a box layout).
    static MacMenuBar* install(QWidget* window, MacCommands& commands);

    MacMenuBar(MacCommands& commands, QWidget* parent);

    QAction* action(const QString& id) const { return m_actions.value(id); }
    QMenu* menu(MacMenu menu) const { return m_menus.value(int(menu)); }
    // Re-reads the state now (also run on every menu opening, and once per event-loop turn
    // after input changes, or before a key when one is still pending).
    void refresh();
    // Asks for one refresh on the next turn of the event loop; further asks join it.
    void refreshSoon();
    // How many evaluations ran (for benchmarks and tests).
    int refreshCount() const { return m_refreshes; }

protected:
    // The items on the window's paper: the bar draws no ground of its own.
    void paintEvent(QPaintEvent* event) override;

private:
    void apply(const QString& id, const MacCommandValue& value);
    void followActiveWindow();

    QPointer<MacCommands> m_commands; // the bar stops following when they go
    QHash<QString, QAction*> m_actions;
    QHash<int, QMenu*> m_menus;
    MacCommandValues m_applied;
    QPointer<QObject> m_followedValues;
    QMetaObject::Connection m_valuesConnection;
    QPointer<QObject> m_followedEditor;
    QMetaObject::Connection m_editorConnection;
    int m_refreshes = 0;
    bool m_refreshing = false;
    bool m_refreshPending = false;
};

} // namespace tev
