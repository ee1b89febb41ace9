#include "TevMac/Day/MacDayPageHead.h"

#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacPageHeadButtons.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>

namespace tev {

MacPageHeader::Config macDayPageHeadConfig(MacDayPageHeadWords words, MacDayPageHeadHooks hooks)
{
    const Calendar calendar = Calendar::current();
    MacPageHeader::Config config;
    config.title = std::move(words.title);
    config.line = std::move(words.line);
    config.dateLine = std::move(words.dateLine);
    config.datePopover = macDayDatePopoverFactory();
    config.tabs = MacTabSection::calendar;
    config.showsSearch = true;
    config.reservesTitles = macDayTitle(words.openDay, calendar);
    config.reservesTitles.prepend(dayPageTitle(words.openDay, words.openDay, std::nullopt, calendar));
    config.paging = [navigation = hooks.navigation]() -> QList<QWidget*> {
        const std::optional<MacDayNavigationActions> actions = navigation();
        if (!actions)
            return {};
        MacDayPagingControls::Options options;
        options.showsTodayWord = true;
        options.advertisesShortcuts = true;
        options.springLoads = false;
        return {new MacDayPagingControls(*actions, options)};
    };
    config.actions = [hooks]() -> QList<QWidget*> {
        MacPageHeadHooks creators;
        creators.requestNewTodo = hooks.requestNewTodo;
        creators.requestNewEvent = hooks.requestNewEvent;
        return macCalendarCreators(creators);
    };
    return config;
}

void macDayPageHeadFollow(MacPageHeader& head, const MacDayNavigationActions& navigation)
{
    for (MacDayPagingControls* paging : head.findChildren<MacDayPagingControls*>())
        paging->setCanGoForward(navigation.canGoForward);
}

MacPlanHeadDrop::MacPlanHeadDrop(MacDayPlanModel& model, QWidget* head) : QObject(head), m_model(&model)
{
    head->setAcceptDrops(true);
    head->installEventFilter(this);
}

std::optional<MacRowDropTarget> MacPlanHeadDrop::target() const
{
    if (!m_model)
        return std::nullopt;
    if (const auto first = m_model->edgeDropKey(true))
        return MacRowDropTarget{*first, true};
    return std::nullopt;
}

bool MacPlanHeadDrop::drop(const QString& key)
{
    if (!m_model || !target())
        return false;
    const std::vector<QString> listed = m_model->listedKeys();
    if (std::find(listed.begin(), listed.end(), key) == listed.end())
        return false;
    // The list acts on the request: the row and its group go to the top of the plan.
    m_model->setHeadDropRequest(key);
    return true;
}

bool MacPlanHeadDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData()->hasFormat(QString::fromLatin1(macPlanRowsMimeType)) || !drag->source())
            return false;
        const auto zone = target();
        if (!zone) {
            drag->ignore();
            return true;
        }
        m_model->setRowDropTarget(zone);
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        if (const auto zone = target(); zone && m_model->rowDropTarget() == zone)
            m_model->setRowDropTarget(std::nullopt);
        return false;
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        if (!dropped->mimeData()->hasFormat(QString::fromLatin1(macPlanRowsMimeType)))
            return false;
        const auto key = MacRowDragging::droppedRow(*dropped, [](const QString&) { return true; });
        if (key && drop(*key))
            dropped->acceptProposedAction();
        else
            dropped->ignore();
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace tev
