#pragma once

#include "TevMac/Models/Habit.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace tev {

class MacActionButton;
class MacTextView;

// The page column while several habits are selected: "%lld habits selected", their names (at
// most six, then "and %lld more") and the buttons that act on all of them. It only shows and
// forwards clicks; its owner carries the actions out (Delete… only asks there).
class MacHabitSetPage final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> archive;   // none: no Archive button
        std::function<void()> unarchive; // none: no Unarchive button
        std::function<void()> remove;    // Delete…, always shown
    };

    MacHabitSetPage(std::vector<Habit> habits, Actions actions, QWidget* parent = nullptr);

    MacTextView* headline() const { return m_headline; }
    // The listed names, then the line of the rest when there is one.
    const std::vector<MacTextView*>& nameLines() const { return m_names; }
    MacTextView* moreLine() const { return m_more; }
    // Archive, Unarchive and Delete… as shown, in order.
    const std::vector<MacActionButton*>& buttons() const { return m_buttons; }

private:
    std::vector<MacTextView*> m_names;
    MacTextView* m_headline = nullptr;
    MacTextView* m_more = nullptr;
    std::vector<MacActionButton*> m_buttons;
};

} // namespace tev
