#include "TevMac/Kit/MacHabitRunMark.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <cmath>

namespace tev {

MacHabitRunMark::MacHabitRunMark(int run, QWidget* parent)
    : QWidget(parent), m_run(run), m_previous(run), m_roll(this, 1)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

QFont MacHabitRunMark::numberFont()
{
    return TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12.5, TevFontMemo::Weight::medium);
}

double MacHabitRunMark::flameSide() { return macSymbolSide(10); }

QString MacHabitRunMark::text(int run) { return QLocale().toString(run); }

QString MacHabitRunMark::text() const { return text(m_run); }

double MacHabitRunMark::numberWidth(const QString& text)
{
    return std::max(MacMetrics::runMarkDigitsWidth(),
                    std::ceil(QFontMetricsF(numberFont()).horizontalAdvance(text)));
}

void MacHabitRunMark::setRun(int run)
{
    if (run == m_run)
        return;
    const bool widens = numberWidth(text(run)) != numberWidth(text());
    m_previous = m_run;
    m_run = run;
    // Shown: the digits roll on the spring; hidden or with reduce motion they change at once.
    const bool rolls = isVisible() && !macReduceMotion(this);
    m_roll.jumpTo(rolls ? 0 : 1);
    if (rolls)
        m_roll.animateTo(1, MacMotion::runMark());
    if (widens)
        updateGeometry();
    update();
}

void MacHabitRunMark::setInk(std::function<QColor(const QWidget*)> ink)
{
    m_ink = std::move(ink);
    update();
}

QColor MacHabitRunMark::ink() const { return m_ink ? m_ink(this) : palette().color(QPalette::WindowText); }

QSize MacHabitRunMark::sizeHint() const
{
    const QFontMetricsF metrics(numberFont());
    const double width = flameSide() + spacing + numberWidth(text());
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), flameSide()))));
}

void MacHabitRunMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ink();
    const double side = flameSide();
    macPaintSymbol(painter, QStringLiteral("flame.fill"), QRectF(0, (height() - side) / 2, side, side), color);
    // The number's frame ends at the mark's trailing edge; digits sit against it.
    const QRectF frame(side + spacing, 0, width() - side - spacing, height());
    painter.setFont(numberFont());
    painter.setClipRect(frame.adjusted(-2, 0, 2, 0));
    const double p = std::clamp(m_roll.value(), 0.0, 1.0);
    const auto draw = [&](const QString& shown, double dy, double opacity) {
        if (opacity <= 0)
            return;
        QColor ink = color;
        ink.setAlphaF(ink.alphaF() * opacity);
        painter.setPen(ink);
        painter.drawText(frame.translated(0, dy), Qt::AlignRight | Qt::AlignVCenter, shown);
    };
    if (p >= 1) {
        draw(text(), 0, 1);
        return;
    }
    // A growing run rolls its digits up, a shrinking one down.
    const double travel = frame.height() * 0.6 * (m_run >= m_previous ? 1 : -1);
    draw(text(m_previous), -travel * p, 1 - p);
    draw(text(), travel * (1 - p), p);
}

} // namespace tev
