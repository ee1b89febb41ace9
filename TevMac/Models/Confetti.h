#pragma once

#include "TevMac/Theme/ColorScheme.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace tev {

enum class ConfettiShape { square, strip, circle, triangle };

// Uniform values in [0, 1]; the system's random source unless a test passes its own.
using ConfettiRandom = std::function<double()>;
ConfettiRandom systemConfettiRandom();

// Where one piece stands at a moment of its fall, and how it is shaded.
struct ConfettiPlacement {
    QPointF position;
    double rotation = 0;
    QSizeF scale;
    double opacity = 0; // the fade factor
    double shade = 0;   // cosine of the flip: > 0 lightens, < 0 darkens
};

// One piece, carrying every random choice so that a frame is a pure function of time.
struct ConfettiPiece {
    int color = 0;
    ConfettiShape shape = ConfettiShape::square;
    double width = 0;
    double height = 0;
    double release = 0;
    double fall = 0;
    double startX = 0;
    double startAbove = 0;
    double drift = 0;
    double swayReach = 0;
    double swayPeriod = 1;
    double swayPhase = 0;
    double startAngle = 0;
    double spin = 0;
    double lean = 0;
    double tumble = 0;
    double tumblePhase = 0;
    bool tumblesEndOverEnd = false;

    bool operator==(const ConfettiPiece&) const = default;

    static ConfettiPiece random(int colorCount, double spread, const ConfettiRandom& random = systemConfettiRandom());
    // None before release, after the fall, or once faded out.
    std::optional<ConfettiPlacement> placement(double elapsed, QSizeF area) const;
};

struct ConfettiShower {
    std::vector<ConfettiPiece> pieces;
    double duration = 0;

    bool operator==(const ConfettiShower&) const = default;

    static ConfettiShower make(int count, int colorCount, double durationMultiplier,
                               const ConfettiRandom& random = systemConfettiRandom());
};

int confettiPieceCount(double width, double height, double durationMultiplier, double density);

// A colour resolved for the appearance it is drawn in.
using ConfettiColor = std::function<QColor(ColorScheme)>;
// Red, orange, yellow, green, blue, purple, pink and the theme accent.
const std::vector<ConfettiColor>& standardConfettiColors();

// Draws the shower as it stands `elapsed` seconds after it began; colours already resolved.
void drawConfetti(QPainter& painter, const ConfettiShower& shower, const std::vector<QColor>& colors, double elapsed,
                  QSizeF area);

} // namespace tev
