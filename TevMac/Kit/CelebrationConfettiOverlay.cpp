#include "TevMac/Kit/CelebrationConfettiOverlay.h"

#include <QPainter>

namespace tev {

CelebrationConfettiOverlay::CelebrationConfettiOverlay(std::vector<ConfettiColor> colors, double durationMultiplier,
                                                       double density, QWidget* parent)
    : QWidget(parent)
    , m_colors(std::move(colors))
    , m_durationMultiplier(durationMultiplier)
    , m_density(density)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_end.setSingleShot(true);
    connect(&m_end, &QTimer::timeout, this, &CelebrationConfettiOverlay::stop);
}

void CelebrationConfettiOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_reduceMotion || m_colors.empty())
        return;
    const int count = confettiPieceCount(width(), height(), m_durationMultiplier, m_density);
    Falling falling{ConfettiShower::make(count, int(m_colors.size()), m_durationMultiplier, m_random), {}};
    falling.began.start();
    m_falling = std::move(falling);
    m_end.start(int(m_falling->shower.duration * 1000));
    m_frames.start();
}

void CelebrationConfettiOverlay::hideEvent(QHideEvent* event)
{
    stop();
    QWidget::hideEvent(event);
}

void CelebrationConfettiOverlay::stop()
{
    m_end.stop();
    m_frames.stop();
    m_falling.reset();
    update();
}

void CelebrationConfettiOverlay::paintEvent(QPaintEvent*)
{
    if (!m_falling)
        return;
    std::vector<QColor> resolved;
    resolved.reserve(m_colors.size());
    for (const ConfettiColor& color : m_colors)
        resolved.push_back(color(m_scheme));
    QPainter painter(this);
    drawConfetti(painter, m_falling->shower, resolved, double(m_falling->began.nsecsElapsed()) / 1e9, size());
}

} // namespace tev
