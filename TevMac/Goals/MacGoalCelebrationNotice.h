#pragma once

#include "TevMac/Kit/MacFootNotice.h"
#include "TevMac/Models/MacGoalNotice.h"

#include <QWidget>
#include <functional>

class QAction;

namespace tev {

// The celebration raised at the Goals page's foot when goals or countdowns are completed:
// the congratulation and an Undo act that hands back to the page. A new generation of the
// notice is announced again.
class MacGoalCelebrationNotice : public QWidget {
    Q_OBJECT
public:
    MacGoalCelebrationNotice(MacGoalNotice notice, std::function<void()> onUndo, QWidget* parent = nullptr);

    void setNotice(const MacGoalNotice& notice);
    const MacGoalNotice& notice() const { return m_notice; }
    void setReduceMotion(bool on) { m_foot->setReduceMotion(on); }

    MacFootNotice* footNotice() const { return m_foot; }
    // Reaches Undo without the button (context menu, assistive technology).
    QAction* undoAction() const { return m_undo; }

    static MacFootNotice::Content content(const MacGoalNotice& notice, std::function<void()> onUndo);

private:
    MacGoalNotice m_notice;
    std::function<void()> m_onUndo;
    MacFootNotice* m_foot = nullptr;
    QAction* m_undo = nullptr;
};

} // namespace tev
