#include "TevMac/Goals/MacGoalCelebrationNotice.h"

#include <QAction>
#include <QVBoxLayout>

namespace tev {

MacGoalCelebrationNotice::MacGoalCelebrationNotice(MacGoalNotice notice, std::function<void()> onUndo, QWidget* parent)
    : QWidget(parent), m_notice(std::move(notice)), m_onUndo(std::move(onUndo))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_foot = new MacFootNotice(content(m_notice, m_onUndo), this);
    layout->addWidget(m_foot);
    m_undo = new QAction(MacGoalCelebrationText::undo(), this);
    connect(m_undo, &QAction::triggered, this, [this] {
        if (auto undo = m_onUndo) // a copy: the page may delete this view on Undo
            undo();
    });
    addAction(m_undo);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MacGoalCelebrationNotice::setNotice(const MacGoalNotice& notice)
{
    m_notice = notice;
    m_foot->setContent(content(m_notice, m_onUndo));
}

MacFootNotice::Content MacGoalCelebrationNotice::content(const MacGoalNotice& notice, std::function<void()> onUndo)
{
    MacFootNotice::Content c;
    c.title = MacGoalCelebrationText::title(notice.kind);
    c.sentence = MacGoalCelebrationText::line(notice.kind, notice.count);
    c.acts.push_back({MacGoalCelebrationText::undo(), MacFootNoticeAct::Role::dismiss, std::move(onUndo)});
    c.arrival = notice.generation;
    return c;
}

} // namespace tev
