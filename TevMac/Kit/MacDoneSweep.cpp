#include "TevMac/Kit/MacDoneSweep.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacMotion.h"

#include <QPainter>
#include <QPauseAnimation>

namespace tev {

double macStruckDimOpacity(bool isStruck, bool increasedContrast)
{
    if (!isStruck)
        return 1;
    return increasedContrast ? 0.8 : 0.6;
}

MacDoneSweep::MacDoneSweep(const QString& text, bool isDone, QWidget* parent)
    : MacTextView(text, parent), m_done(isDone), m_progress(isDone ? 1 : 0)
{
}

void MacDoneSweep::setDoneAtOnce(bool done)
{
    ++m_generation;
    if (m_sweep) {
        m_sweep->stop();
        m_sweep->deleteLater();
        m_sweep = nullptr;
    }
    m_done = done;
    m_progress = done ? 1 : 0;
    m_inFlight = false;
    update();
}

void MacDoneSweep::setDone(bool done)
{
    if (done == m_done)
        return;
    m_done = done;
    const double target = done ? 1 : 0;
    if (macReduceMotion(this)) {
        if (m_sweep)
            m_sweep->stop();
        m_progress = target;
        m_inFlight = false;
        update();
        return;
    }
    const int generation = ++m_generation;
    m_inFlight = true;
    if (m_sweep) {
        m_sweep->stop();
        m_sweep->deleteLater();
    }
    m_sweep = new QSequentialAnimationGroup(this);
    const MacAnimation& motion = MacMotion::doneSweep();
    m_sweep->addAnimation(new QPauseAnimation(motion.delayMs(), m_sweep));
    auto* move = new QVariantAnimation(m_sweep);
    motion.apply(*move);
    const double from = m_progress;
    connect(move, &QVariantAnimation::valueChanged, this, [this, from, target, motion](const QVariant& v) {
        m_progress = from + (target - from) * motion.progressAt(v.toDouble());
        update();
    });
    m_sweep->addAnimation(move);
    connect(m_sweep, &QAbstractAnimation::finished, this, [this, generation, target] {
        m_progress = target;
        if (generation == m_generation)
            m_inFlight = false;
        update();
    });
    m_sweep->start();
    update();
}

void MacDoneSweep::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double dim = macStruckDimOpacity(true, ThemeEnvironmentValues::of(this).increasedContrast);
    if (!m_inFlight) {
        drawText(p, m_done ? dim : 1);
        return;
    }
    // Dimmed before the sweep line, full ink after it; the line runs from the leading edge.
    const double line = width() * m_progress;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF swept = rtl ? QRectF(width() - line, 0, line, height()) : QRectF(0, 0, line, height());
    const QRectF rest = rtl ? QRectF(0, 0, width() - line, height()) : QRectF(line, 0, width() - line, height());
    p.save();
    p.setClipRect(rest);
    drawText(p, 1);
    p.restore();
    p.setClipRect(swept);
    drawText(p, dim);
}

} // namespace tev
