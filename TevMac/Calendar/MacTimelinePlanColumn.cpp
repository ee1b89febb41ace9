#include "TevMac/Calendar/MacTimelinePlanColumn.h"

#include "TevMac/Calendar/MacTimelineTurn.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacMotion.h"

#include <QGraphicsOpacityEffect>
#include <QStackedLayout>
#include <QTimer>
#include <QVariantAnimation>

namespace tev {

MacTimelinePlanColumn::MacTimelinePlanColumn(MacTimelineTurn& turn, MacDayPlanModel& model, Dependencies deps,
                                             QWidget* parent)
    : QWidget(parent), m_turn(turn), m_model(model), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("mac.timeline.column"));
    if (!m_deps.post)
        m_deps.post = [this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); };
    if (!m_deps.previews.dayPreview)
        m_deps.previews.dayPreview = [](Date day) {
            MacTimelineDayPreview preview;
            preview.day = Calendar::current().startOfDay(day);
            return preview;
        };
    m_deps.listConfig.startsAtTopOnNewDay = true;
    if (!m_deps.listConfig.trailView)
        m_deps.listConfig.trailView = QStringLiteral("timeline");

    m_stack = new QStackedLayout(this);
    m_stack->setStackingMode(QStackedLayout::StackAll);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_preview = new MacTimelinePlanPreview(m_deps.preview);
    m_previewEffect = new QGraphicsOpacityEffect(m_preview);
    m_previewEffect->setEnabled(false);
    m_preview->setGraphicsEffect(m_previewEffect);
    m_list = new MacDayPlanList(m_model, m_deps.list, m_deps.listConfig);
    m_list->setRowsAreThePagesDay(true);
    m_liveEffect = new QGraphicsOpacityEffect(m_list);
    m_liveEffect->setEnabled(false);
    m_list->setGraphicsEffect(m_liveEffect);
    m_stack->addWidget(m_preview);
    m_stack->addWidget(m_list);
    // The list is the current layer: it stands over the picture.
    m_stack->setCurrentWidget(m_list);

    m_list->setDay(m_turn.planDay());
    m_list->setLive(m_turn.isSettled());
    m_showsNeedleDay = m_turn.planDay() == m_turn.needleDay();
    m_liveOpacity = m_showsNeedleDay ? 1 : 0;
    setLiveOpacity(m_liveOpacity);
    turnChanged();

    connect(&m_turn, &MacTimelineTurn::needleDayChanged, this, &MacTimelinePlanColumn::turnChanged);
    connect(&m_turn, &MacTimelineTurn::planDayChanged, this, &MacTimelinePlanColumn::turnChanged);
    connect(&m_turn, &MacTimelineTurn::phaseChanged, this, &MacTimelinePlanColumn::turnChanged);
    // A new generation draws the picture again.
    m_deps.previews.watch(this, [this] {
        if (m_preview->isVisibleTo(this))
            m_preview->setContent(previewContent());
    });
}

MacTimelinePlanColumn::~MacTimelinePlanColumn()
{
    stopFade();
}

MacTimelinePlanPreview* MacTimelinePlanColumn::preview() const
{
    return m_preview->isVisibleTo(this) ? m_preview : nullptr;
}

void MacTimelinePlanColumn::startEntry() { m_list->startEntry(); }

void MacTimelinePlanColumn::startEventEntry() { m_list->startEventEntry(); }

void MacTimelinePlanColumn::focusList()
{
    if (m_turn.isSettled())
        m_list->setFocus(Qt::OtherFocusReason);
}

MacTimelinePlanColumn::Display MacTimelinePlanColumn::display() const
{
    if (!m_preview->isVisibleTo(this))
        return Display::live;
    return m_previewLingers ? Display::handOver : Display::apart;
}

MacTimelinePlanPreview::Content MacTimelinePlanColumn::previewContent() const
{
    return MacTimelinePlanPreview::Content::of(m_deps.previews, m_turn.needleDay());
}

void MacTimelinePlanColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming on screen the list shows only on the needle's day; nothing animates.
    setLiveOpacity(m_showsNeedleDay ? 1 : 0);
}

void MacTimelinePlanColumn::turnChanged()
{
    const bool settled = m_turn.isSettled();
    m_list->setDay(m_turn.planDay());
    // A list that is not live owes its reloads and pays them when it is again.
    if (m_list->isLive() != settled)
        m_list->setLive(settled);
    // The list takes clicks only at rest on the needle's day.
    m_list->setAttribute(Qt::WA_TransparentForMouseEvents, !settled);
    const bool shows = m_turn.planDay() == m_turn.needleDay();
    if (shows != m_showsNeedleDay) {
        m_showsNeedleDay = shows;
        if (isVisible())
            showsNeedleDayChanged(shows);
        else
            settle(shows ? 1 : 0);
    }
    refreshPreviewLayer();
}

void MacTimelinePlanColumn::showsNeedleDayChanged(bool shows)
{
    stopFade();
    const int ticket = ++m_ticket;
    if (!shows) {
        // The needle left the plan day: the list vanishes, the picture shows fully.
        settle(0);
        return;
    }
    if (m_turn.phase() == MacRewindWheelPhase::resting && !macReduceMotion(this)) {
        // The content is taken now: the needle's day is now the plan day too.
        MacTimelinePlanPreview::Content content = previewContent();
        setPreviewLingers(true);
        QPointer<MacTimelinePlanColumn> self(this);
        m_deps.post([self, content = std::move(content), ticket]() mutable {
            if (self)
                self->handOver(std::move(content), ticket);
        });
        return;
    }
    settle(1);
}

bool MacTimelinePlanColumn::matches(const MacTimelinePlanPreview::Content& content) const
{
    const MacTimelineDayPreview& preview = content.preview;
    const Calendar calendar = Calendar::current();
    if (!calendar.isDate(m_model.day(), preview.day) || !preview.eventsKnown)
        return false;
    const MacDayListedItems listed = m_model.listedItems();
    std::vector<const DayItem*> items;
    for (const auto* group : {&listed.pinned, &listed.plan, &listed.record})
        for (const DayItem& item : *group)
            items.push_back(&item);
    std::vector<const MacTimelinePreviewRow*> rows;
    for (const auto* group : {&preview.pinned, &preview.plan, &preview.record})
        for (const MacTimelinePreviewRow& row : *group)
            rows.push_back(&row);
    if (items.size() != rows.size())
        return false;
    if (content.showsEmptyDay != items.empty())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->id() != rows[i]->id)
            return false;
        const std::optional<int> run = items[i]->isTodo() ? m_list->driver().runOf(*items[i]) : std::nullopt;
        const std::optional<std::int64_t> liveRun = run ? std::optional<std::int64_t>(*run) : std::nullopt;
        if (liveRun != rows[i]->run)
            return false;
    }
    return true;
}

void MacTimelinePlanColumn::handOver(MacTimelinePlanPreview::Content content, int ticket)
{
    if (ticket != m_ticket || m_turn.planDay() != m_turn.needleDay())
        return;
    m_matched = matches(content);
    const double liveFrom = m_liveOpacity;
    const double previewFrom = m_previewOpacity;
    const bool matched = m_matched;
    const MacAnimation& motion = MacMotion::hover();
    auto* fade = new QVariantAnimation(this);
    motion.apply(*fade);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, liveFrom, previewFrom, matched, motion](const QVariant& t) {
        const double p = std::clamp(motion.progressAt(t.toDouble()), 0.0, 1.0);
        setLiveOpacity(liveFrom + (1 - liveFrom) * p);
        if (!matched)
            setPreviewOpacity(previewFrom * (1 - p));
    });
    connect(fade, &QVariantAnimation::finished, this, [this, ticket] {
        if (ticket != m_ticket || m_turn.planDay() != m_turn.needleDay())
            return;
        // The picture leaves without animation.
        setLiveOpacity(1);
        setPreviewLingers(false);
        setPreviewOpacity(1);
        refreshPreviewLayer();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MacTimelinePlanColumn::settle(double liveOpacity)
{
    setLiveOpacity(liveOpacity);
    setPreviewOpacity(1);
    setPreviewLingers(false);
    refreshPreviewLayer();
}

void MacTimelinePlanColumn::stopFade()
{
    if (m_fade) {
        // Stopped, its end does not run the completion: the ticket has moved on or is checked.
        QVariantAnimation* fade = m_fade;
        m_fade = nullptr;
        fade->disconnect(this);
        fade->stop();
    }
}

void MacTimelinePlanColumn::setLiveOpacity(double opacity)
{
    m_liveOpacity = opacity;
    m_liveEffect->setOpacity(opacity);
    // An opaque list is drawn directly, not through the effect's offscreen picture.
    m_liveEffect->setEnabled(opacity < 1);
}

void MacTimelinePlanColumn::setPreviewOpacity(double opacity)
{
    m_previewOpacity = opacity;
    m_previewEffect->setOpacity(opacity);
    m_previewEffect->setEnabled(opacity < 1);
}

void MacTimelinePlanColumn::setPreviewLingers(bool lingers)
{
    m_previewLingers = lingers;
}

void MacTimelinePlanColumn::refreshPreviewLayer()
{
    // The picture is there while the list shows another day, or while it lingers under a
    // hand-over; it follows the needle while it is.
    const bool present = !m_showsNeedleDay || m_previewLingers;
    if (present && !m_previewLingers)
        m_preview->setContent(previewContent());
    m_preview->setVisible(present);
    if (present)
        m_preview->lower();
}

} // namespace tev
