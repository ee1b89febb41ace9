#include "MacTileBurst.h"

#include "MacAccessibilitySettings.h"
#include "MacEnvironment.h"
#include "MacKitStyles.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include "Platform/Async/SleepClock.h"

#include <QAbstractAnimation>
#include <QCoroTask>
#include <QEvent>
#include <QMatrix4x4>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace tev {

namespace {

double macBurstDraw(double lo, double hi)
{
    return lo + (hi - lo) * QRandomGenerator::global()->generateDouble();
}

} // namespace

MacTileBurstChip MacTileBurstChip::random()
{
    MacTileBurstChip c;
    c.isDot = macBurstDraw(0, 1) < 0.22;
    c.angle = macBurstDraw(-0.94 * M_PI, -0.06 * M_PI);
    c.distance = macBurstDraw(60, 118);
    c.gravity = macBurstDraw(70, 105);
    c.width = c.isDot ? macBurstDraw(5, 7) : macBurstDraw(5, 8);
    c.aspect = c.isDot ? 1 : macBurstDraw(1.3, 2.0);
    c.spin = macBurstDraw(-3.2, 3.2);
    c.flips = macBurstDraw(1.2, 3.0) * (macBurstDraw(0, 1) < 0.5 ? -1 : 1);
    c.flipAxisTilt = macBurstDraw(-0.6, 0.6);
    c.swayAmplitude = macBurstDraw(2, 6);
    c.swayCycles = macBurstDraw(1.5, 3.0);
    static constexpr std::array<int, 6> tones{0, 0, 0, 1, 1, 2};
    c.toneIndex = tones[QRandomGenerator::global()->bounded(6)];
    c.duration = macBurstDraw(0.8, 1.05);
    c.delay = macBurstDraw(0, 0.07);
    c.id = QUuid::createUuid();
    return c;
}

MacTileBurstChip::Pose MacTileBurstChip::pose(double p) const
{
    Pose pose;
    const double ease = 1 - (1 - p) * (1 - p);
    const double stretch = std::cos(angle) < 0 ? 0.4 : 1.3;
    pose.x = p * swayAmplitude * std::sin(2 * M_PI * swayCycles * p) + ease * std::cos(angle) * distance * stretch;
    pose.y = ease * std::sin(angle) * distance + p * p * gravity;
    pose.scale = std::min(6 * p + 0.4, 1.0);
    pose.flip = p * flips * 2 * M_PI;
    pose.spinAngle = p * spin;
    pose.opacity = p == 0 ? 0 : p < 0.5 ? 1 : 1 - 2 * (p - 0.5);
    return pose;
}

double MacTileBurstChip::progressAt(double seconds) const
{
    if (duration <= 0)
        return seconds >= delay ? 1 : 0;
    return std::clamp((seconds - delay) / duration, 0.0, 1.0);
}

double MacTileBurstChip::toneOpacity(int toneIndex)
{
    static constexpr std::array<double, 3> opacities{1.0, 0.7, 0.45};
    return opacities[size_t(std::clamp(toneIndex, 0, 2))];
}

void MacTileBurstDeck::remove(const QUuid& batch)
{
    std::erase_if(batches, [&](const MacTileBurstBatch& b) { return b.id == batch; });
}

// ---- centre

MacTileBurstCenter::MacTileBurstCenter(SleepClock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void MacTileBurstCenter::burst(const MacTileBurstKey& key, bool becameDone, bool applied)
{
    if (!becameDone || !applied || reduceMotion)
        return;
    std::vector<Tile> matching;
    for (const auto& [token, tile] : tiles)
        if (tile.key == key)
            matching.push_back(tile);
    for (const Tile& t : matching)
        launch(t.onInk, t.centre);
}

namespace {
QCoro::Task<> macClearBatchLater(SleepClock* clock, QPointer<MacTileBurstCenter> center, QUuid id,
    std::function<void(MacTileBurstCenter*, QUuid)> remove)
{
    auto sleeping = clock->sleep(std::chrono::milliseconds(1300));
    co_await std::move(sleeping);
    if (center)
        remove(center.data(), id);
}
} // namespace

void MacTileBurstCenter::launch(bool onInk, QPointF at)
{
    MacTileBurstBatch batch;
    batch.id = QUuid::createUuid();
    batch.origin = at;
    batch.fromInk = onInk;
    batch.chips.reserve(chipsPerBatch);
    for (int i = 0; i < chipsPerBatch; ++i)
        batch.chips.push_back(MacTileBurstChip::random());
    // At most six in flight; a launch beyond that is lost, not queued.
    if (int(m_deck.batches.size()) >= maxBatches)
        return;
    const QUuid id = batch.id;
    m_deck.batches.push_back(std::move(batch));
    emit deckChanged();
    macClearBatchLater(&m_clock, this, id, [](MacTileBurstCenter* c, QUuid batchId) {
        c->m_deck.remove(batchId);
        emit c->deckChanged();
    });
}

// ---- source

MacTileBurstSource::MacTileBurstSource(QWidget* tile, MacTileBurstKey key)
    : QObject(tile), m_tile(tile), m_key(std::move(key)), m_token(QUuid::createUuid())
{
    // Moves of any ancestor move the tile too.
    for (QWidget* w = tile; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.emplace_back(w);
    }
    refresh();
}

MacTileBurstSource::~MacTileBurstSource()
{
    if (m_written)
        m_written->tiles.erase(m_token);
    for (const auto& w : m_watched)
        if (w)
            w->removeEventFilter(this);
}

void MacTileBurstSource::setKey(MacTileBurstKey key)
{
    if (key == m_key)
        return;
    m_key = std::move(key);
    write();
}

bool MacTileBurstSource::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        refresh();
        break;
    default:
        break;
    }
    return false;
}

MacTileBurstCenter* MacTileBurstSource::center() const
{
    MacTileBurstLayer* layer = MacTileBurstLayer::enclosing(m_tile);
    return layer ? &layer->center() : nullptr;
}

void MacTileBurstSource::refresh()
{
    // A hidden tile registered nowhere stays so: layouts move many rows before they show.
    if (!m_centre && !(m_tile && m_tile->isVisible()))
        return;
    std::optional<QPointF> centre;
    MacTileBurstLayer* layer = m_tile ? MacTileBurstLayer::enclosing(m_tile) : nullptr;
    if (layer && m_tile->isVisible()) {
        const QPointF own = QRectF(m_tile->rect()).center();
        const QPointF inLayer = QPointF(m_tile->mapTo(layer, QPoint(0, 0))) + own;
        bool visible = std::isfinite(inLayer.x()) && std::isfinite(inLayer.y());
        // Inside a scroll area the tile counts only while its centre is in the visible part.
        for (QWidget* w = m_tile->parentWidget(); visible && w && w != layer; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w)) {
                QWidget* port = scroll->viewport();
                const QPointF inPort = QPointF(m_tile->mapTo(port, QPoint(0, 0))) + own;
                visible = QRectF(port->rect()).contains(inPort);
            }
        if (visible)
            centre = inLayer;
    }
    if (centre == m_centre && m_written == (layer ? &layer->center() : nullptr))
        return;
    m_centre = centre;
    write();
}

void MacTileBurstSource::write()
{
    MacTileBurstCenter* c = center();
    if (m_written && m_written != c)
        m_written->tiles.erase(m_token);
    m_written = c;
    if (!c)
        return;
    if (!m_centre)
        c->tiles.erase(m_token);
    else
        c->tiles[m_token] = MacTileBurstCenter::Tile{m_key, *m_centre, TevOnInkKey::read(m_tile)};
}

// ---- layer

// Runs while batches fly; its time is the animation clock's, so tests step it.
class MacTileBurstLayer::Canvas : public QWidget {
public:
    class Ticker : public QAbstractAnimation {
    public:
        explicit Ticker(Canvas* canvas) : QAbstractAnimation(canvas), m_canvas(canvas) {}
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override { m_canvas->update(); }

    private:
        Canvas* m_canvas;
    };

    Canvas(MacTileBurstLayer* layer) : QWidget(layer), m_layer(layer), m_ticker(this)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void deckChanged()
    {
        const auto& batches = m_layer->m_center.deck().batches;
        if (batches.empty()) {
            m_ticker.stop();
            m_launched.clear();
        } else if (m_ticker.state() != QAbstractAnimation::Running) {
            m_ticker.start();
        }
        std::erase_if(m_launched, [&](const auto& e) {
            return std::none_of(batches.begin(), batches.end(), [&](const MacTileBurstBatch& b) { return b.id == e.first; });
        });
        for (const MacTileBurstBatch& b : batches)
            m_launched.try_emplace(b.id, m_ticker.currentTime());
        update();
    }

    qint64 now() const { return m_ticker.currentTime(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& batches = m_layer->m_center.deck().batches;
        if (batches.empty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
        const QColor ink = macInkColor(env.appTheme, env.effectiveScheme(), false).toQColor();
        const QColor onInk = macInkColor(env.appTheme, env.effectiveScheme(), true).toQColor();
        for (const MacTileBurstBatch& b : batches) {
            const auto it = m_launched.find(b.id);
            const double seconds = it == m_launched.end() ? 0 : (now() - it->second) / 1000.0;
            p.save();
            p.translate(b.origin);
            for (size_t i = 0; i < b.chips.size(); ++i) {
                const MacTileBurstChip& chip = b.chips[i];
                // An ink tile's chips alternate: even ones in the on-ink colour.
                paintChip(p, chip, chip.progressAt(seconds), b.fromInk && i % 2 == 0 ? onInk : ink);
            }
            p.restore();
        }
    }

private:
    MacTileBurstLayer* m_layer;
    Ticker m_ticker;
    std::map<QUuid, qint64> m_launched;
};

MacTileBurstLayer::MacTileBurstLayer(QWidget* content, SleepClock& clock, QWidget* parent)
    : QWidget(parent), m_content(content), m_canvas(nullptr), m_center(clock)
{
    if (m_content)
        m_content->setParent(this);
    m_canvas = new Canvas(this);
    m_canvas->raise();
    m_center.reduceMotion = macReduceMotion(this);
    connect(&m_center, &MacTileBurstCenter::deckChanged, m_canvas, [this] { m_canvas->deckChanged(); });
}

MacTileBurstLayer* MacTileBurstLayer::enclosing(const QWidget* widget)
{
    // Asked on every move of every tile's ancestors: a cast, not a property lookup by name.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<const MacTileBurstLayer*>(w))
            return const_cast<MacTileBurstLayer*>(layer);
    return nullptr;
}

void MacTileBurstLayer::resizeEvent(QResizeEvent*)
{
    if (m_content)
        m_content->setGeometry(rect());
    m_canvas->setGeometry(rect());
    m_canvas->raise();
}

void MacTileBurstLayer::paintEvent(QPaintEvent*) {}

bool MacTileBurstLayer::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == MacEnvironmentChangeEvent::eventType())
        m_center.reduceMotion = macReduceMotion(this);
    return QWidget::event(event);
}

void MacTileBurstLayer::paintChip(QPainter& p, const MacTileBurstChip& chip, double progress, const QColor& ink)
{
    const MacTileBurstChip::Pose pose = chip.pose(progress);
    if (pose.opacity <= 0)
        return;
    p.save();
    p.setOpacity(pose.opacity);
    p.translate(pose.x, pose.y);
    p.rotate(qRadiansToDegrees(pose.spinAngle));
    QMatrix4x4 flip;
    flip.rotate(float(qRadiansToDegrees(pose.flip)), 1, float(chip.flipAxisTilt), 0);
    p.setTransform(flip.toTransform(), true);
    p.scale(pose.scale, pose.scale);
    QColor fill = ink;
    fill.setAlphaF(float(fill.alphaF() * MacTileBurstChip::toneOpacity(chip.toneIndex)));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const double h = chip.width * chip.aspect;
    const QRectF r(-chip.width / 2, -h / 2, chip.width, h);
    if (chip.isDot)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 1.5, 1.5);
    p.restore();
}

} // namespace tev
