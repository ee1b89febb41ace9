#include "TevMac/Models/Confetti.h"

#include "TevMac/Theme/ThemeNSColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tev {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
constexpr double settle = 0.32; // seconds over which a piece slows from twice its speed

double uniform(const ConfettiRandom& random, double a, double b)
{
    return a + (b - a) * random();
}

double signedUniform(const ConfettiRandom& random, double a, double b)
{
    const double magnitude = uniform(random, a, b);
    return random() < 0.5 ? -magnitude : magnitude;
}

} // namespace

ConfettiRandom systemConfettiRandom()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

ConfettiPiece ConfettiPiece::random(int colorCount, double spread, const ConfettiRandom& random)
{
    ConfettiPiece p;
    const int colors = std::max(colorCount, 1);
    p.color = std::min(int(random() * colors), colors - 1);
    p.shape = ConfettiShape(std::min(int(random() * 4), 3));
    const double s = uniform(random, 8, 14);
    switch (p.shape) {
    case ConfettiShape::square:
    case ConfettiShape::triangle: p.width = p.height = s; break;
    case ConfettiShape::strip:
        p.width = 0.62 * s;
        p.height = 1.55 * s;
        break;
    case ConfettiShape::circle: p.width = p.height = 0.86 * s; break;
    }
    p.release = spread * std::pow(random(), 1.35);
    p.fall = uniform(random, 1.9, 2.9);
    p.startX = uniform(random, -0.04, 1.04);
    p.startAbove = uniform(random, 0, 110);
    p.drift = uniform(random, -55, 55);
    p.swayReach = uniform(random, 10, 30);
    p.swayPeriod = uniform(random, 0.9, 1.7);
    p.swayPhase = uniform(random, 0, twoPi);
    p.startAngle = uniform(random, 0, twoPi);
    p.spin = signedUniform(random, 0.6, 4.2);
    p.lean = uniform(random, 0.15, 0.6);
    p.tumble = signedUniform(random, 5.5, 14);
    p.tumblePhase = uniform(random, 0, twoPi);
    p.tumblesEndOverEnd = random() < 0.5;
    return p;
}

std::optional<ConfettiPlacement> ConfettiPiece::placement(double elapsed, QSizeF area) const
{
    const double t = elapsed - release;
    if (!(t >= 0 && t <= fall))
        return std::nullopt;
    const double margin = 0.5 * std::sqrt(width * width + height * height) + 6;
    const double travel = area.height() + 2 * margin + startAbove;
    const double speed = travel / (fall + settle * (1 - std::exp(-fall / settle)));
    const double theta = swayPhase + twoPi * t / swayPeriod;
    const double lift = std::min(speed * 0.22 * swayPeriod / (2 * twoPi), 6.0);

    ConfettiPlacement out;
    out.position.setX(area.width() * startX + drift * t / fall + swayReach * std::sin(theta));
    out.position.setY(speed * (t + settle * (1 - std::exp(-t / settle))) - (margin + startAbove)
                      - lift * std::sin(2 * theta));
    out.rotation = startAngle + spin * t + lean * std::cos(theta);
    const double c = std::cos(tumblePhase + tumble * t);
    const double m = std::max(std::fabs(c), 0.1);
    out.scale = tumblesEndOverEnd ? QSizeF(width, height * m) : QSizeF(width * m, height);
    const double f = std::clamp((fall - t) / 0.55, 0.0, 1.0);
    out.opacity = f * f * (3 - 2 * f);
    out.shade = c;
    if (out.opacity <= 0)
        return std::nullopt;
    return out;
}

ConfettiShower ConfettiShower::make(int count, int colorCount, double durationMultiplier, const ConfettiRandom& random)
{
    ConfettiShower shower;
    const double spread = durationMultiplier < 0 ? 0 : 1.3 * durationMultiplier;
    shower.pieces.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        shower.pieces.push_back(ConfettiPiece::random(colorCount, spread, random));
    shower.duration = durationMultiplier < 0 ? 2.9 : 2.9 + 1.3 * durationMultiplier;
    return shower;
}

int confettiPieceCount(double width, double height, double durationMultiplier, double density)
{
    const double k = std::clamp(width * height / 420640.0, 1.0, 3.0);
    const double n = std::trunc(240 * durationMultiplier * density * k);
    return n > 0 ? int(n) : 0;
}

const std::vector<ConfettiColor>& standardConfettiColors()
{
    static const std::vector<ConfettiColor> colors = [] {
        std::vector<ConfettiColor> out;
        for (QColor fixed : {QColor(255, 59, 48), QColor(255, 149, 0), QColor(255, 204, 0), QColor(52, 199, 89),
                             QColor(0, 122, 255), QColor(175, 82, 222), QColor(255, 45, 85)})
            out.push_back([fixed](ColorScheme) { return fixed; });
        // Re-evaluated on every draw, so it follows the appearance and the theme.
        out.push_back([](ColorScheme scheme) { return ThemeNSColors::accent(scheme).toQColor(); });
        return out;
    }();
    return colors;
}

void drawConfetti(QPainter& painter, const ConfettiShower& shower, const std::vector<QColor>& colors, double elapsed,
                  QSizeF area)
{
    if (colors.empty())
        return;
    QPainterPath rect;
    rect.addRect(QRectF(-0.5, -0.5, 1, 1));
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(-0.5, -0.5, 1, 1));
    QPainterPath triangle;
    triangle.moveTo(0, -0.5);
    triangle.lineTo(0.5, 0.5);
    triangle.lineTo(-0.5, 0.5);
    triangle.closeSubpath();
    for (QPainterPath* path : {&rect, &ellipse, &triangle})
        path->setFillRule(Qt::WindingFill);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QTransform base = painter.transform();
    for (const ConfettiPiece& piece : shower.pieces) {
        const std::optional<ConfettiPlacement> at = piece.placement(elapsed, area);
        if (!at)
            continue;
        const QColor color = colors[size_t(((piece.color % int(colors.size())) + int(colors.size())) % int(colors.size()))]
                                 .toRgb();
        double r = color.redF(), g = color.greenF(), b = color.blueF();
        const double c = at->shade;
        auto shade = [c](double x) { return c > 0 ? x + 0.2 * c * (1 - x) : x * (1 + 0.24 * c); };
        QColor fill = QColor::fromRgbF(float(std::clamp(shade(r), 0.0, 1.0)), float(std::clamp(shade(g), 0.0, 1.0)),
                                       float(std::clamp(shade(b), 0.0, 1.0)),
                                       float(std::clamp(at->opacity * color.alphaF(), 0.0, 1.0)));
        QTransform transform = base;
        transform.translate(at->position.x(), at->position.y());
        transform.rotateRadians(at->rotation);
        transform.scale(at->scale.width(), at->scale.height());
        painter.setTransform(transform);
        const QPainterPath& outline = piece.shape == ConfettiShape::circle     ? ellipse
                                      : piece.shape == ConfettiShape::triangle ? triangle
                                                                               : rect;
        painter.fillPath(outline, fill);
    }
    painter.setTransform(base);
    painter.restore();
}

} // namespace tev
