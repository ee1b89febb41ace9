#pragma once

#include "TevMac/Kit/MacRowSelection.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tev {

// The Edit menu's undo state of the key window: whether it can undo and redo, the titles and
// the section tags of the next steps. Widget-free: `source` reads the key window's stack (the
// app's undo commands set it). A refresh started while one runs is dropped, not queued.
class MacUndoMenuModel : public QObject {
    Q_OBJECT
public:
    struct State {
        bool canUndo = false;
        bool canRedo = false;
        QString undoTitle; // empty: the plain "Undo"
        QString redoTitle;
        std::optional<MacSection> undoSection;
        std::optional<MacSection> redoSection;
        bool operator==(const State&) const = default;
    };

    using QObject::QObject;

    std::function<State()> source;

    const State& state() const { return m_state; }
    bool isRefreshing() const { return m_refreshing; }
    void refreshNow();

signals:
    void changed();

private:
    State m_state;
    bool m_refreshing = false;
};

} // namespace tev
