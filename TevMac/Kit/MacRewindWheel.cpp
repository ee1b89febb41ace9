#include "TevMac/Kit/MacRewindWheel.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacRewindRuler.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tev {

namespace {

constexpr double wheelPitch = MacRewindWheelRules::rowPitch;

// The position of a drag, stretched past the ends as the rubber band lets it.
double stretched(double p, int count)
{
    if (count <= 0)
        return 0;
    return MacRewindScrollEngine::rubberBand(p, count - 1);
}

} // namespace

MacRewindWheel::MacRewindWheel(QWidget* parent, SleepClock* clock)
    : QWidget(parent), m_clock(clock ? clock : &defaultSleepClock()), m_quiet(m_clock)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setMinimumWidth(140);
    m_driver.scrollTarget.view = this;
    m_driver.scrollTarget.onScroll = [this](const MacRewindScrollInput& input) { handleScroll(input); };
    m_quiet.onFire = [this](MacRewindQuietTimer::Action action) { quietFired(action); };
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        setShown(m_motionFrom + (m_motionTo - m_motionFrom) * m_motionCurve.progressAt(v.toDouble()));
    });
    connect(&m_motion, &QVariantAnimation::finished, this, [this] {
        setShown(m_motionTo);
        if (auto done = std::exchange(m_motionDone, nullptr))
            done();
    });
    describe();
}

MacRewindWheel::~MacRewindWheel()
{
    if (m_registered)
        MacRewindScrollMonitor::shared().unregisterTarget(&m_driver.scrollTarget);
}

double MacRewindWheel::nowSeconds() const
{
    return double(m_clock->now().count()) / 1000.0;
}

int MacRewindWheel::nearest() const
{
    return MacRewindWheelRules::nearestIndex(m_position, count());
}

bool MacRewindWheel::hasKeyboard() const
{
    return hasFocus() && isActiveWindow();
}

void MacRewindWheel::setAnchor(const MacRewindDays& days, Date selectedDay)
{
    const MacRewindWheelAnchor before {m_days, m_selected};
    const MacRewindWheelAnchor after {days, selectedDay};
    if (before == after)
        return;
    const bool sameList = m_days == days;
    m_days = days;
    m_selected = selectedDay;
    if (sameList)
        followSelection(selectedDay);
    else
        rebase(before, after);
    describe();
    update();
}

void MacRewindWheel::setMarkedDays(std::set<Date> marked)
{
    if (marked == m_marked)
        return;
    m_marked = std::move(marked);
    update();
}

void MacRewindWheel::setDayWeights(std::optional<std::map<Date, int>> weights)
{
    if (weights == m_weights)
        return;
    m_weights = std::move(weights);
    update();
}

void MacRewindWheel::setOpenDay(Date day)
{
    m_openDay = day;
    update();
}

void MacRewindWheel::setHighlightDay(Date day)
{
    m_highlightDay = day;
    update();
}

void MacRewindWheel::setNeedleFraction(double fraction)
{
    m_needleFraction = fraction;
    update();
}

void MacRewindWheel::setAccessibleDay(const QString& label, const QString& day)
{
    if (label == m_label && day == m_spokenDay)
        return;
    m_label = label;
    m_spokenDay = day;
    setAccessibleName(label);
    describe();
}

void MacRewindWheel::describe()
{
    MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Slider, m_spokenDay);
    // Assistive technology reads the spoken day as the value; the description carries it too.
    d.description = m_spokenDay;
    d.adjust = [this](int direction) { move(nearest() + (direction > 0 ? 1 : -1), MacMotion::wheelFade(), false); };
    d.currentValue = nearest();
    d.minimumValue = 0;
    d.maximumValue = std::max(count() - 1, 0);
    macSetAccessible(this, d);
}

void MacRewindWheel::setShown(double shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    update();
}

void MacRewindWheel::setPosition(double position)
{
    m_motion.stop();
    m_motionDone = nullptr;
    m_position = position;
    setShown(position);
}

void MacRewindWheel::animatePosition(double to, const MacAnimation& animation, std::function<void()> done)
{
    if (macReduceMotion(this) || !isVisible() || to == m_shown) {
        setPosition(to);
        if (done)
            done();
        return;
    }
    // The position is the target at once (keys and jumps count from it); what is drawn follows.
    m_motion.stop();
    m_motionDone = nullptr;
    m_position = to;
    m_motionFrom = m_shown;
    m_motionTo = to;
    m_motionCurve = animation;
    m_motionDone = std::move(done);
    animation.apply(m_motion);
    m_motion.start();
}

void MacRewindWheel::goTurning()
{
    if (m_driver.phase != MacRewindWheelPhase::resting)
        return;
    m_driver.phase = MacRewindWheelPhase::turning;
    onPhaseChange(MacRewindWheelPhase::turning);
}

void MacRewindWheel::goResting()
{
    if (m_driver.phase != MacRewindWheelPhase::turning)
        return;
    m_driver.phase = MacRewindWheelPhase::resting;
    onPhaseChange(MacRewindWheelPhase::resting);
    reportVisibleDays();
}

void MacRewindWheel::haltMotion()
{
    using Stage = MacRewindScrollEngine::Stage;
    MacRewindScrollEngine& engine = m_driver.engine;
    if (engine.stage == Stage::lifted || engine.stage == Stage::coasting || engine.stage == Stage::bouncing)
        engine.coastStopped = true;
    engine.stage = Stage::idle;
    engine.lane = MacRewindScrollEngine::Lane::days;
    engine.raw.reset();
    m_quiet.cancel();
    ++m_driver.settleGeneration;
}

void MacRewindWheel::selectDay(int index)
{
    if (index < 0 || index >= count())
        return;
    const Date day = m_days.dates[static_cast<size_t>(index)];
    if (m_calendar.isDate(m_selected, day, CalendarComponent::day))
        return;
    m_selected = day;
    describe();
    onSelect(day);
}

void MacRewindWheel::move(int index, const MacAnimation& animation, bool turning)
{
    if (count() == 0)
        return;
    haltMotion();
    index = std::clamp(index, 0, count() - 1);
    animatePosition(index, animation, nullptr);
    selectDay(index);
    if (turning) {
        goTurning();
        m_quiet.schedule(MacRewindQuietTimer::Action::rest, 0.25);
    } else {
        m_driver.keyTurning = false;
        goResting();
        reportVisibleDays();
    }
}

void MacRewindWheel::settle(int index)
{
    if (count() == 0)
        return;
    haltMotion();
    index = std::clamp(index, 0, count() - 1);
    selectDay(index);
    const int generation = m_driver.settleGeneration;
    if (!macReduceMotion(this) && m_shown != index && isVisible()) {
        animatePosition(index, MacMotion::wheelSnap(), [this, generation] {
            if (m_driver.settleGeneration == generation)
                goResting();
        });
        return;
    }
    setPosition(index);
    goResting();
}

void MacRewindWheel::scrub(double position)
{
    const int before = nearest();
    setPosition(position);
    const int after = nearest();
    if (after == before)
        return;
    switch (MacRewindWheelRules::detent(before, after, m_days, m_calendar)) {
    case MacRewindDetent::month:
        m_driver.detents.last = nowSeconds();
        onDetent(MacRewindDetent::month);
        break;
    case MacRewindDetent::day:
        if (m_driver.engine.lane == MacRewindScrollEngine::Lane::days
            && nowSeconds() - m_driver.detents.last >= MacRewindDetentClock::daySpacing) {
            m_driver.detents.last = nowSeconds();
            onDetent(MacRewindDetent::day);
        }
        break;
    case MacRewindDetent::none: break;
    }
    selectDay(after);
}

void MacRewindWheel::handleScroll(const MacRewindScrollInput& input)
{
    if (count() == 0)
        return;
    const MacRewindScrollStep step = m_driver.engine.advance(input, count(), m_position);
    if (input.phase == MacRewindScrollInput::Phase::mayBegin || step.turning)
        ++m_driver.settleGeneration;
    if (step.turning)
        goTurning();
    if (step.position)
        scrub(*step.position);
    if (step.jump) {
        const int to = MacRewindWheelRules::target(*step.jump, nearest(), m_days, m_marked, m_calendar);
        move(to, MacMotion::wheelFade(), true);
    }
    if (step.quiet) {
        if (*step.quiet)
            m_quiet.schedule(MacRewindQuietTimer::Action::settle, **step.quiet);
        else
            m_quiet.cancel();
    }
    if (step.settleNow)
        settle(MacRewindWheelRules::settleTarget(m_position, m_driver.engine.lane, m_days, m_calendar));
}

void MacRewindWheel::quietFired(MacRewindQuietTimer::Action action)
{
    if (action == MacRewindQuietTimer::Action::rest) {
        m_driver.keyTurning = false;
        goResting();
        return;
    }
    settle(MacRewindWheelRules::settleTarget(m_position, m_driver.engine.lane, m_days, m_calendar));
}

bool MacRewindWheel::handleKey(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        if (event->isAutoRepeat())
            return m_driver.keyTurning;
        if (m_driver.keyTurning) {
            m_driver.keyTurning = false;
            m_quiet.schedule(MacRewindQuietTimer::Action::rest, 0.25);
            return true;
        }
        return false;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods.testFlag(Qt::ControlModifier))
        return false;
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool option = mods.testFlag(Qt::AltModifier);
    // Qt's Meta is the key that stands where the Command key would.
    const bool command = mods.testFlag(Qt::MetaModifier);
    using Kind = MacRewindJump::Kind;
    std::optional<MacRewindJump> jump;
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
    const int sign = (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Home) ? -1 : 1;
    if (shift) {
        if (arrow && m_shiftJumps && !option && !command)
            jump = MacRewindJump {Kind::marked, sign};
    } else if (arrow) {
        if (command)
            jump = MacRewindJump {Kind::edge, sign < 0 ? 0 : 1};
        else if (option)
            jump = MacRewindJump {Kind::months, sign};
        else
            jump = MacRewindJump {Kind::days, sign};
    } else if (!option && !command) {
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            jump = MacRewindJump {Kind::months, sign};
        else if (key == Qt::Key_Home || key == Qt::Key_End)
            jump = MacRewindJump {Kind::edge, sign < 0 ? 0 : 1};
    }
    if (!jump)
        return false;
    const bool repeat = event->isAutoRepeat();
    const int to = MacRewindWheelRules::target(*jump, nearest(), m_days, m_marked, m_calendar);
    move(to, jump->kind == Kind::days ? MacMotion::wheelFade() : MacMotion::wheelSettle(), repeat);
    m_driver.keyTurning = repeat;
    return true;
}

void MacRewindWheel::followSelection(Date day)
{
    const int t = MacRewindWheelRules::clampedIndex(day, m_days, m_calendar);
    const int c = nearest();
    if (t == c)
        return;
    move(t, std::abs(t - c) > 1 ? MacMotion::wheelSettle() : MacMotion::wheelFade(), false);
}

void MacRewindWheel::rebase(const MacRewindWheelAnchor& from, const MacRewindWheelAnchor& to)
{
    double next;
    const std::optional<int> oldIndex = MacRewindWheelRules::index(from.day, from.days, m_calendar);
    const std::optional<int> newIndex = MacRewindWheelRules::index(to.day, to.days, m_calendar);
    if (m_calendar.isDate(from.day, to.day, CalendarComponent::day) && oldIndex && newIndex)
        next = m_position + (*newIndex - *oldIndex);
    else
        next = MacRewindWheelRules::clampedIndex(to.day, to.days, m_calendar);
    const double moved = next - m_position;
    if (m_motion.state() == QAbstractAnimation::Running) {
        m_motionFrom += moved;
        m_motionTo += moved;
    }
    m_position = next;
    setShown(m_shown + moved);
    if (m_driver.engine.raw)
        *m_driver.engine.raw += moved;
    if (m_dragOrigin)
        *m_dragOrigin += moved;
    reportVisibleDays();
}

void MacRewindWheel::reportVisibleDays()
{
    if (m_driver.phase == MacRewindWheelPhase::turning || count() == 0 || !(m_driver.height > 0))
        return;
    const auto range = MacRewindWheelRules::visibleRange(m_position, count(), m_driver.height, m_needleFraction);
    if (!range)
        return;
    const MacRewindWheelDriver::InView inView {m_days, *range};
    if (m_driver.reportedInView && *m_driver.reportedInView == inView)
        return;
    m_driver.reportedInView = inView;
    onVisibleDaysChange(m_days.dates[static_cast<size_t>(range->first)], m_days.dates[static_cast<size_t>(range->second)]);
}

void MacRewindWheel::paintEvent(QPaintEvent*)
{
    if (count() == 0)
        return;
    // Draw into a layer, then fade its top and bottom 8 percent.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        MacRewindRuler ruler;
        ruler.position = m_shown;
        ruler.days = m_days;
        ruler.markedDays = m_marked;
        ruler.dayWeights = m_weights;
        ruler.highlightIndex = MacRewindWheelRules::index(m_highlightDay, m_days, m_calendar);
        ruler.openDay = m_openDay;
        ruler.hoverY = m_hoverY;
        ruler.hasKeyboard = hasKeyboard();
        ruler.haloOpacity = m_halo.value();
        ruler.height = height();
        ruler.needleFraction = m_needleFraction;
        ruler.paint(p, this, m_calendar);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.08, Qt::black);
        fade.setColorAt(0.92, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        p.fillRect(rect(), fade);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layer);
}

void MacRewindWheel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_driver.height = height();
    reportVisibleDays();
}

void MacRewindWheel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    setPosition(MacRewindWheelRules::clampedIndex(m_selected, m_days, m_calendar));
    if (!m_registered) {
        MacRewindScrollMonitor::shared().registerTarget(&m_driver.scrollTarget);
        m_registered = true;
    }
    m_driver.height = height();
    reportVisibleDays();
}

void MacRewindWheel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    haltMotion();
    if (m_registered) {
        MacRewindScrollMonitor::shared().unregisterTarget(&m_driver.scrollTarget);
        m_registered = false;
    }
    goResting();
}

void MacRewindWheel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onEscape();
        event->accept();
        return;
    }
    if (handleKey(event) || onUnhandledKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacRewindWheel::keyReleaseEvent(QKeyEvent* event)
{
    if (handleKey(event) || onUnhandledKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void MacRewindWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
    m_dragging = false;
    m_samples.clear();
    event->accept();
}

void MacRewindWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pressAt) {
        m_hoverY = event->position().y();
        update();
        return;
    }
    const double translation = event->position().y() - m_pressAt->y();
    if (!m_dragging && std::hypot(event->position().x() - m_pressAt->x(), translation) < dragThreshold)
        return;
    if (!m_dragging) {
        m_dragging = true;
        m_dragOrigin = m_position;
        haltMotion();
        setFocus(Qt::MouseFocusReason);
        goTurning();
    }
    const double t = double(event->timestamp()) / 1000.0;
    m_samples.push_back({t, translation});
    while (m_samples.size() > 2 && t - m_samples.front().time > 0.1)
        m_samples.erase(m_samples.begin());
    const double origin = m_dragOrigin.value_or(m_position);
    scrub(stretched(origin - translation / wheelPitch, count()));
}

void MacRewindWheel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF press = *m_pressAt;
    m_pressAt.reset();
    if (m_dragging) {
        m_dragging = false;
        const double translation = event->position().y() - press.y();
        double velocity = 0;
        if (m_samples.size() >= 2) {
            const Sample& a = m_samples.front();
            const Sample& b = m_samples.back();
            if (b.time > a.time)
                velocity = (b.y - a.y) / (b.time - a.time);
        }
        const double predicted = translation + velocity * flickCarry;
        const double origin = m_dragOrigin.value_or(m_position);
        m_dragOrigin.reset();
        settle(MacRewindWheelRules::nearestIndex(origin - predicted / wheelPitch, count()));
        return;
    }
    // A click: the day under the pointer comes to the needle.
    setFocus(Qt::MouseFocusReason);
    const double y = event->position().y();
    move(MacRewindWheelRules::nearestIndex(m_position + (y - height() * m_needleFraction) / wheelPitch, count()),
         MacMotion::wheelSettle(), false);
}

void MacRewindWheel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_hoverY) {
        m_hoverY.reset();
        update();
    }
}

void MacRewindWheel::followKeyboard()
{
    // The halo fades in and out with the keyboard (the same curve under reduce motion).
    m_halo.animateTo(hasKeyboard() ? 1 : 0, MacMotion::hover());
}

void MacRewindWheel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    followKeyboard();
    onFocusChange(true);
}

void MacRewindWheel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    followKeyboard();
    onFocusChange(false);
}

void MacRewindWheel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        followKeyboard();
}

} // namespace tev
