#include "MacPageCarousel.h"

#include "MacAccessibilitySettings.h"
#include "MacMotion.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>

#include <cmath>

namespace tev {

QRectF macPageCarouselClip(MacPageCarouselAxis axis, QRectF r, double leading, double trailing, double across)
{
    if (axis == MacPageCarouselAxis::horizontal)
        return {r.x() - leading, r.y() - across, leading + r.width() + trailing, r.height() + 2 * across};
    return {r.x() - across, r.y() - leading, r.width() + 2 * across, leading + r.height() + trailing};
}

// The travel spring: critically damped, response 0.38 s. Re-aimed mid-flight it starts from
// the value and speed it has, so the strip never jerks. It is logically complete after its
// response: `done` runs then, while the last hundredths of its travel may still be drawn.
struct MacPageCarousel::Spring {
    QVariantAnimation animation;
    double from = 0;
    double velocity = 0;
    double goal = 0;
    double response = 0.38;
    double omega = 2 * M_PI / response;
    std::function<void()> done;

    double valueAt(double t) const
    {
        const double d = from - goal;
        return goal + (d + (velocity + omega * d) * t) * std::exp(-omega * t);
    }
    double speedAt(double t) const
    {
        const double d = from - goal;
        return (velocity - omega * (velocity + omega * d) * t) * std::exp(-omega * t);
    }
    double elapsed() const { return animation.currentTime() / 1000.0; }
};

MacPageCarousel::MacPageCarousel(Config config, QWidget* live, QDate shown, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_live(live), m_page(shown), m_shown(shown), m_spring(new Spring)
{
    m_strip.shown = shown;
    if (m_live) {
        m_live->setParent(this);
        m_liveEffect = new QGraphicsOpacityEffect(m_live);
        m_liveEffect->setOpacity(1);
        m_liveEffect->setEnabled(false);
        m_live->setGraphicsEffect(m_liveEffect);
    }
    connect(&m_travel, &MacPageCarouselTravel::pointsChanged, this, [this] { layoutPages(); });

    m_spring->animation.setStartValue(0.0);
    m_spring->animation.setEndValue(1.0);
    connect(&m_spring->animation, &QVariantAnimation::valueChanged, this, [this] {
        m_travel.setPoints(m_spring->valueAt(m_spring->elapsed()));
        if (m_spring->done && m_spring->elapsed() >= m_spring->response)
            std::exchange(m_spring->done, nullptr)();
    });
    connect(&m_spring->animation, &QVariantAnimation::finished, this, [this] {
        m_travel.setPoints(m_spring->goal);
        if (auto done = std::exchange(m_spring->done, nullptr))
            done();
    });

    if (m_config.hands) {
        m_config.hands->carry = [self = QPointer(this)](double x) { if (self) self->handDrag(x); };
        m_config.hands->release = [self = QPointer(this)](int s) { if (self) self->handRelease(s); };
    } else if (m_config.installScrollPaging) {
        MacPageCarouselScrollHooks hooks;
        hooks.tracks = !reduceMotion();
        hooks.canTurn = m_config.canTurn;
        hooks.onTurn = m_config.onTurn;
        hooks.onDrag = [this](double x) { handDrag(x); };
        hooks.onRelease = [this](int s) { handRelease(s); };
        m_config.installScrollPaging(this, std::move(hooks));
    }
    updateMask();
}

MacPageCarousel::~MacPageCarousel()
{
    m_spring->animation.stop();
    delete m_spring;
}

bool MacPageCarousel::reduceMotion() const
{
    return macReduceMotion(this);
}

QRectF MacPageCarousel::pageArea() const
{
    return QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang);
}

QRectF MacPageCarousel::clipRect() const
{
    double leading = overhang;
    double trailing = overhang;
    if (!m_strip.isSettled()) {
        if (m_config.reachesPageEdges) {
            leading = m_slotInsets.leading + m_leadingGutter;
            trailing = m_slotInsets.trailing;
        } else {
            leading = trailing = m_config.bleed;
        }
    }
    return macPageCarouselClip(m_config.axis, pageArea(), leading, trailing, overhang);
}

void MacPageCarousel::updateMask()
{
    setMask(QRegion(clipRect().toAlignedRect()));
}

void MacPageCarousel::setLeadingGutter(double gutter)
{
    m_leadingGutter = gutter;
    updateMask();
}

void MacPageCarousel::setSlotRect(std::optional<QRectF> slot)
{
    m_slotRect = slot;
    MacPageSlotInsets insets;
    const QRectF area = pageArea();
    if (m_config.reachesPageEdges && m_config.axis == MacPageCarouselAxis::horizontal && slot
        && std::isfinite(slot->width()) && std::isfinite(area.width())) {
        insets.leading = std::max(0.0, area.left() - slot->left());
        insets.trailing = std::max(0.0, slot->right() - area.right());
    }
    m_slotInsets = insets;
    updateMask();
}

void MacPageCarousel::resizeEvent(QResizeEvent*)
{
    const QRectF area = pageArea();
    m_length = m_config.axis == MacPageCarouselAxis::horizontal ? area.width() : area.height();
    setSlotRect(m_slotRect);
    layoutPages();
}

void MacPageCarousel::paintEvent(QPaintEvent*)
{
    // Painting is when the strip is actually on screen at this offset.
    m_travel.noteDrawn();
}

QWidget* MacPageCarousel::stillWidget(QDate page) const
{
    const auto it = m_stills.find(page);
    return it == m_stills.end() ? nullptr : it->second.data();
}

void MacPageCarousel::syncStills()
{
    std::map<QDate, int> wanted; // page → side
    for (const auto& s : m_strip.stills)
        wanted.emplace(s.page, s.side);
    if (m_strip.cover)
        wanted.emplace(m_strip.cover->page, m_strip.cover->side);
    for (auto it = m_stills.begin(); it != m_stills.end();) {
        if (!wanted.count(it->first)) {
            putAwayStill(it->first, it->second.data());
            m_stillSides.erase(it->first);
            it = m_stills.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [page, side] : wanted) {
        if (m_stills.count(page) || !m_config.still)
            continue;
        QWidget* w = takeStill(page, side);
        if (!w)
            continue;
        w->show();
        m_stills.emplace(page, w);
        m_stillSides[page] = side;
    }
    // Stills below the live page; the later drawn above the earlier.
    for (const auto& s : m_strip.stills)
        if (QWidget* w = stillWidget(s.page))
            w->raise();
    if (m_strip.cover)
        if (QWidget* w = stillWidget(m_strip.cover->page))
            w->raise();
    if (m_live)
        m_live->raise();
}

QWidget* MacPageCarousel::takeStill(QDate page, int side)
{
    if (const auto it = m_prepared.find(page); it != m_prepared.end()) {
        const auto [drawnFor, still] = it->second;
        m_prepared.erase(it);
        if (still && drawnFor == side)
            return still;
        delete still.data();
    }
    QWidget* w = m_config.still(page, side);
    if (!w)
        return nullptr;
    w->setParent(this); // hidden until shown on the strip
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
    w->setAccessibleName({});
    auto* effect = new QGraphicsOpacityEffect(w);
    effect->setEnabled(false);
    w->setGraphicsEffect(effect);
    return w;
}

void MacPageCarousel::putAwayStill(QDate page, QWidget* still)
{
    if (!still)
        return;
    const bool beside = neighbourOf(m_strip.shown, 1) == page || neighbourOf(m_strip.shown, -1) == page;
    const auto side = m_stillSides.find(page);
    if (!m_config.preparesNeighbourStills || !beside || side == m_stillSides.end() || m_prepared.count(page)) {
        delete still;
        return;
    }
    still->hide();
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(still->graphicsEffect())) {
        effect->setOpacity(1);
        effect->setEnabled(false);
    }
    m_prepared[page] = {side->second, still};
}

void MacPageCarousel::dropPreparedStills()
{
    for (auto& [page, prepared] : m_prepared)
        delete prepared.second.data();
    m_prepared.clear();
    scheduleNeighbourStills();
}

std::vector<QDate> MacPageCarousel::preparedStillPages() const
{
    std::vector<QDate> pages;
    for (const auto& [page, prepared] : m_prepared)
        if (prepared.second)
            pages.push_back(page);
    return pages;
}

void MacPageCarousel::scheduleNeighbourStills()
{
    if (!m_config.preparesNeighbourStills || m_preparing)
        return;
    m_preparing = true;
    QTimer::singleShot(0, this, [this] {
        m_preparing = false;
        prepareNeighbourStill();
    });
}

void MacPageCarousel::prepareNeighbourStill()
{
    if (!m_config.still || !m_strip.isSettled() || !isVisible() || reduceMotion())
        return;
    const std::optional<QDate> before = neighbourOf(m_strip.shown, -1), after = neighbourOf(m_strip.shown, 1);
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
        if (it->first != before && it->first != after) {
            delete it->second.second.data();
            it = m_prepared.erase(it);
        } else {
            ++it;
        }
    }
    // One still per turn of the event loop: the next one on the turn after.
    for (const auto& [page, side] : {std::pair{after, 1}, std::pair{before, -1}}) {
        if (!page || m_prepared.count(*page) || m_stills.count(*page))
            continue;
        if (QWidget* w = takeStill(*page, side)) {
            w->resize(pageArea().size().toSize());
            w->ensurePolished();
            if (QLayout* layout = w->layout())
                layout->activate();
            m_prepared[*page] = {side, w};
        }
        scheduleNeighbourStills();
        return;
    }
}

void MacPageCarousel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleNeighbourStills();
}

void MacPageCarousel::layoutPages()
{
    syncStills();
    const QRectF area = pageArea();
    const bool sideways = m_config.axis == MacPageCarouselAxis::horizontal;
    auto place = [&](QWidget* w, double shift) {
        if (!w)
            return;
        const QPointF at = area.topLeft() + (sideways ? QPointF(shift, 0) : QPointF(0, shift));
        w->setGeometry(QRectF(at, area.size()).toRect());
    };
    const double points = m_travel.points();
    for (const auto& s : m_strip.stills)
        place(stillWidget(s.page), s.unit * pitch() + points);
    if (m_strip.cover)
        if (QWidget* w = stillWidget(m_strip.cover->page)) {
            place(w, points);
            auto* effect = static_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
            effect->setOpacity(m_coverOpacity);
            effect->setEnabled(m_coverOpacity < 1);
        }
    place(m_live, points);
    if (m_live)
        m_live->setAttribute(Qt::WA_TransparentForMouseEvents, !m_strip.isSettled());
    updateMask();
    update();
}

void MacPageCarousel::setLiveOpacity(double v)
{
    m_liveOpacity = v;
    if (m_liveEffect) {
        m_liveEffect->setOpacity(v);
        m_liveEffect->setEnabled(v < 1);
    }
}

void MacPageCarousel::setCoverOpacity(double v)
{
    m_coverOpacity = v;
    layoutPages();
}

void MacPageCarousel::writeShown(QDate page)
{
    if (m_shown == page)
        return;
    m_shown = page;
    emit shownChanged(page);
}

std::optional<QDate> MacPageCarousel::neighbourOf(QDate page, int step) const
{
    return m_config.neighbour ? m_config.neighbour(page, step) : std::nullopt;
}

std::optional<int> MacPageCarousel::stepTo(QDate page) const
{
    if (page == m_strip.shown)
        return 0;
    if (neighbourOf(m_strip.shown, 1) == page)
        return 1;
    if (neighbourOf(m_strip.shown, -1) == page)
        return -1;
    return std::nullopt;
}

// ---- host changes

void MacPageCarousel::setPage(QDate page)
{
    if (page == m_page)
        return;
    m_page = page;
    turnTo(page);
}

void MacPageCarousel::setShown(QDate page)
{
    m_shown = page;
    adoptShown();
}

void MacPageCarousel::turnTo(QDate page)
{
    adoptShown();
    if (reduceMotion()) {
        jump(page);
        return;
    }
    if (m_strip.aim(page)) {
        layoutPages();
        travelToTarget();
    }
}

void MacPageCarousel::adoptShown()
{
    if (m_shown == m_strip.shown)
        return;
    ++m_flight;
    m_inHand = false;
    m_handBase = 0;
    m_handShift = 0;
    stopTravelAnimation();
    m_fade.stop();
    m_strip = MacPageStrip{m_shown, {}, std::nullopt, std::nullopt};
    m_travel.setPoints(0);
    setLiveOpacity(1);
    setCoverOpacity(1);
    scheduleNeighbourStills();
}

// ---- drags

void MacPageCarousel::handDrag(double x)
{
    if (m_inHand && m_strip.target)
        return;
    if (!m_inHand) {
        m_inHand = true;
        std::tie(m_handShift, m_handBase) = takeHold();
    }
    follow(x + m_handBase);
}

std::pair<int, double> MacPageCarousel::takeHold()
{
    if (!m_strip.target)
        return {0, 0};
    const std::optional<double> t = m_travel.estimate(m_travel.now());
    const std::optional<int> unit = m_strip.unitOf(*m_strip.target);
    if (!t || !unit || std::abs(*unit) != 1) {
        settle(false, 0, true);
        return {0, 0};
    }
    const double c = pitch() * *unit + *t;
    if (std::abs(c) < std::abs(*t)) {
        // Drawn nearer the target than the page it left: land there now, where it is drawn.
        settle(false, c, false);
        return {stepTo(m_page).value_or(0), c};
    }
    const std::optional<int> s = stepTo(m_page);
    if (!s) {
        settle(false, 0, true);
        return {0, 0};
    }
    ++m_flight;
    stopTravelAnimation();
    m_strip.target.reset();
    m_travel.setPoints(*t);
    layoutPages();
    return {*s, *t};
}

void MacPageCarousel::follow(double x)
{
    const int d = x < 0 ? 1 : x > 0 ? -1 : m_strip.loneUnit();
    MacPageStrip copy = m_strip;
    copy.peek(d, neighbourOf(m_strip.shown, d));
    if (!(copy == m_strip)) {
        m_strip = copy;
        layoutPages();
    }
    m_travel.setPoints(x);
}

void MacPageCarousel::handRelease(int s)
{
    const double base = m_handBase;
    const int shift = m_handShift;
    m_inHand = false;
    m_handBase = 0;
    m_handShift = 0;
    if (m_strip.target)
        return;
    int r = s;
    if (base != 0) {
        if (s != 0) {
            r = s + shift;
        } else {
            const double p = pitch();
            const double n = p > 0 ? std::round(-m_travel.points() / p) : 0; // halves away from zero
            r = n > 0 ? 1 : n < 0 ? -1 : 0;
        }
    }
    if (r != 0) {
        if (const auto n = neighbourOf(m_strip.shown, r)) {
            if (m_strip.aim(*n)) {
                layoutPages();
                travelToTarget();
            }
            if (r != shift)
                m_config.onTurn(r - shift);
            return;
        }
    }
    if (m_strip.returnHome()) {
        layoutPages();
        travelToTarget();
    }
    if (shift != 0)
        m_config.onTurn(-shift);
}

// ---- travel and landing

void MacPageCarousel::travelToTarget()
{
    if (!m_strip.target)
        return;
    const std::optional<int> unit = m_strip.unitOf(*m_strip.target);
    if (!unit)
        return;
    const int f = ++m_flight;
    const double goal = -*unit * pitch();
    if (goal != m_travel.points()) {
        animateTravel(goal, [this, f] {
            if (m_flight == f)
                settle(true, 0, true);
        });
    } else {
        settle(true, 0, true);
    }
}

void MacPageCarousel::settle(bool rest, double value, bool useResidual)
{
    ++m_flight;
    const double x = useResidual ? residual() : value;
    // A travel landing before its spring came to rest hands its speed on to the residual's.
    const Spring& spring = *m_spring;
    const double speed = spring.animation.state() == QAbstractAnimation::Running ? spring.speedAt(spring.elapsed()) : 0;
    stopTravelAnimation();
    const std::optional<MacPageStrip::Landing> landing = m_strip.land();
    m_travel.setPoints(x);
    const bool landedOn = landing && landing->kind == MacPageStrip::Landing::Kind::on;
    if (landedOn) {
        setLiveOpacity(0);
        setCoverOpacity(1);
        writeShown(landing->page);
    }
    layoutPages();
    if (useResidual && x != 0)
        animateTravel(0, nullptr, speed);
    if (landedOn) {
        const QDate p = landing->page;
        QTimer::singleShot(0, this, [this, p] { reveal(p, 0); });
    }
    if (rest) {
        ++m_rests;
        // A page asked for during the travel is caught up once the strip rests.
        if (m_strip.shown != m_page)
            QTimer::singleShot(0, this, [this] {
                if (m_strip.shown != m_page)
                    turnTo(m_page);
            });
    }
}

double MacPageCarousel::residual() const
{
    if (!m_strip.target)
        return 0;
    const std::optional<int> unit = m_strip.unitOf(*m_strip.target);
    const std::optional<double> t = m_travel.estimate(m_travel.now());
    if (!unit || !t)
        return 0;
    const double r = pitch() * *unit + *t;
    return std::abs(r) < pitch() ? r : 0;
}

void MacPageCarousel::reveal(QDate page, int attempt)
{
    if (!m_strip.cover || m_strip.cover->page != page)
        return;
    if (!m_config.hasDrawn(page) && attempt < 3) {
        QTimer::singleShot(0, this, [this, page, attempt] { reveal(page, attempt + 1); });
        return;
    }
    if (!m_config.isOneDrawing(page) && !reduceMotion()) {
        animateOpacities(1, 0, [this, page] {
            if (m_strip.cover && m_strip.cover->page == page) {
                m_strip.uncover(page);
                setCoverOpacity(1);
                scheduleNeighbourStills();
            }
        });
        return;
    }
    setLiveOpacity(1);
    m_strip.uncover(page);
    layoutPages();
    scheduleNeighbourStills();
}

void MacPageCarousel::jump(QDate page)
{
    if (page == m_strip.shown && m_strip.isSettled())
        return;
    ++m_flight;
    stopTravelAnimation();
    m_strip = MacPageStrip{page, {}, std::nullopt, std::nullopt};
    m_travel.setPoints(0);
    setCoverOpacity(1);
    setLiveOpacity(0);
    writeShown(page);
    QTimer::singleShot(0, this, [this, page] { fadeIn(page, 0); });
}

void MacPageCarousel::fadeIn(QDate page, int attempt)
{
    if (m_strip.shown != page)
        return;
    if (m_config.hasDrawn(page) || attempt >= 3) {
        animateOpacities(1, m_coverOpacity, nullptr);
        return;
    }
    QTimer::singleShot(0, this, [this, page, attempt] { fadeIn(page, attempt + 1); });
}

// ---- animations

void MacPageCarousel::animateTravel(double goal, std::function<void()> done, std::optional<double> velocity)
{
    Spring& s = *m_spring;
    const bool running = s.animation.state() == QAbstractAnimation::Running;
    const double speed = velocity ? *velocity : running ? s.speedAt(s.elapsed()) : 0;
    s.animation.stop();
    s.done = nullptr;
    s.from = m_travel.points();
    s.velocity = speed;
    s.goal = goal;
    s.done = std::move(done);
    // Long enough for the critically damped motion to come within a hundredth of a point.
    const double span = std::abs(s.from - goal) + std::abs(speed) / s.omega + 1;
    double t = 0.1;
    while (t < 3 && std::abs(s.valueAt(t) - goal) > 0.01 * std::min(1.0, span))
        t += 0.02;
    s.animation.setDuration(int(std::ceil(t * 1000)));
    s.animation.start();
}

void MacPageCarousel::stopTravelAnimation()
{
    m_spring->done = nullptr;
    m_spring->animation.stop();
}

void MacPageCarousel::animateOpacities(double live, double cover, std::function<void()> done)
{
    m_fade.stop();
    m_fade.disconnect(this);
    const double live0 = m_liveOpacity;
    const double cover0 = m_coverOpacity;
    const MacAnimation ease = MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15);
    ease.apply(m_fade);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& v) {
        const double k = ease.progressAt(v.toDouble());
        setLiveOpacity(live0 + (live - live0) * k);
        setCoverOpacity(cover0 + (cover - cover0) * k);
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [=, this] {
        setLiveOpacity(live);
        setCoverOpacity(cover);
        if (done)
            done();
    });
    m_fade.start();
}

} // namespace tev
