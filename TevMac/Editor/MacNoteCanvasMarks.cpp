#include "TevMac/Editor/MacNoteCanvasMarks.h"

#include "TevMac/Theme/ThemeNSColors.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tev {

namespace canvasMarks {

QMutex& edgeLock()
{
    static QMutex lock;
    return lock;
}

MacNoteCanvasMarks::ContrastEdge& edgeValue()
{
    static MacNoteCanvasMarks::ContrastEdge edge;
    return edge;
}

double luminance(const ThemeRGBA& c)
{
    const auto linear = [](double x) {
        x = std::clamp(x, 0.0, 1.0);
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Steps from the accent toward the brand colour until the painted mix stands out enough.
ThemeRGBA contrastWalk(const AppTheme& theme, ColorScheme scheme, double startLight, double startDark, double paintAlpha,
                       double targetRatio, double resultAlpha)
{
    const ThemeRGBA a = theme.derivedPalette(scheme).accent.convertedToSRGB();
    const ThemeRGBA b = theme.inkPalette(scheme).accent.convertedToSRGB();
    const ThemeBaseColor base = theme.baseRGBA(scheme);
    const ThemeRGBA s = base.color.convertedToSRGB();
    double t = base.isDark ? startDark : startLight;
    for (;;) {
        const ThemeRGBA c = ThemeRGBA::srgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, resultAlpha);
        const ThemeRGBA p = ThemeRGBA::srgb(s.r + (c.r - s.r) * paintAlpha, s.g + (c.g - s.g) * paintAlpha,
                                            s.b + (c.b - s.b) * paintAlpha);
        const double lp = luminance(p), ls = luminance(s);
        const double ratio = (std::max(lp, ls) + 0.05) / (std::min(lp, ls) + 0.05);
        if (t >= 1 || ratio >= targetRatio)
            return c;
        t = std::min(t + 0.02, 1.0);
    }
}

} // namespace canvasMarks

MacNoteCanvasMarks::ContrastEdge MacNoteCanvasMarks::currentEdge()
{
    QMutexLocker l(&canvasMarks::edgeLock());
    return canvasMarks::edgeValue();
}

void MacNoteCanvasMarks::setCurrentEdge(ContrastEdge edge)
{
    QMutexLocker l(&canvasMarks::edgeLock());
    canvasMarks::edgeValue() = edge;
}

ThemeRGBA MacNoteCanvasMarks::uncheckedFill(const AppTheme& theme, ColorScheme scheme)
{
    return canvasMarks::contrastWalk(theme, scheme, 0, 0.18, 0.8, 1.6, 0.8);
}

ThemeRGBA MacNoteCanvasMarks::codeChipFill(const AppTheme& theme, ColorScheme scheme)
{
    return canvasMarks::contrastWalk(theme, scheme, 0, 0, 0.28, 1.25, 0.28);
}

void MacNoteCanvasMarks::drawCheckbox(QPainter& painter, bool checked, const QRectF& around, ColorScheme appearance)
{
    const AppTheme theme = ThemeNSColors::currentTheme();
    const ColorScheme scheme = theme.effectiveScheme(appearance);
    const QRectF box(around.center().x() - 9, around.center().y() - 9, 18, 18);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 5, 5);
    painter.fillPath(path, checked ? ThemeNSColors::brand(scheme, false).toQColor()
                                   : uncheckedFill(theme, scheme).toQColor());
    if (checked) {
        QPen pen(ThemeNSColors::onBrand(scheme).toQColor(), 1.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const auto at = [&](double fx, double fy) { return QPointF(box.x() + fx * box.width(), box.y() + fy * box.height()); };
        const QPointF tick[] = {at(0.29, 0.52), at(0.44, 0.66), at(0.71, 0.36)};
        painter.drawPolyline(tick, 3);
    } else if (const ContrastEdge edge = currentEdge(); edge.showBorders || edge.increasedContrast) {
        ThemeRGBA border = ThemeNSColors::brand(scheme, false).convertedToSRGB();
        border.a = edge.increasedContrast ? 0.8 : 0.66;
        painter.setPen(QPen(border.toQColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    }
    painter.restore();
}

} // namespace tev
