#pragma once

#include <QAction>
#include <QKeySequence>
#include <functional>

namespace tev {

// A menu item that runs its handler when chosen. Its key is shown in the menu's shortcut
// column (the text after a tab) and bound to nothing, so the menu bar's own shortcut stays
// the only live one. Main thread only.
class MacClosureMenuItem : public QAction {
    Q_OBJECT
public:
    MacClosureMenuItem(const QString& title, const QKeySequence& key, std::function<void()> handler,
                       QObject* parent = nullptr);
    MacClosureMenuItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr)
        : MacClosureMenuItem(title, QKeySequence(), std::move(handler), parent)
    {
    }

    // Runs the handler (choosing the item does the same).
    void fire();
    QKeySequence shownKey() const { return m_key; }

private:
    std::function<void()> m_handler;
    QKeySequence m_key;
};

} // namespace tev
