#pragma once

#include "TevMac/Goals/MacDayCountTileRule.h"

#include <QVariantAnimation>
#include <QWidget>

namespace tev {

class MacAnimatedValue;

// The scale of the completion pop `seconds` after it began: a cubic ease down to 0.85 in
// 0.12 seconds, then a spring (0.55 seconds, bounce 0.5) back to 1.
double macCompletionPopScale(double seconds);
inline constexpr double macCompletionPopSeconds = 0.12 + 0.55;

// Paints the words of a tile face centred in `rect` (the tile less its 3-point side insets).
void macPaintDayCountTileFace(QPainter& painter, const MacDayCountTileRule::Face& face, const QRectF& rect,
                              const QColor& color);

// The small tile that tells how far off an item's day is: the count with its unit, TODAY,
// PAST, or the month and day it was completed. While hovered its words give way to the glyph
// of what a click does (complete, or reopen). Every change of `pop` plays the completion pop
// once (none under reduce motion). 46 by 48 points; hidden from assistive technology (its
// holder speaks its meaning); it has no action of its own.
class MacDayCountTile : public QWidget {
    Q_OBJECT
public:
    explicit MacDayCountTile(QWidget* parent = nullptr);

    void setFace(const MacDayCountTileRule::Face& face);
    void setCompleted(bool completed);
    void setHovered(bool hovered);
    void setPop(int pop);

    const MacDayCountTileRule::Face& face() const { return m_face; }
    bool hovered() const { return m_hovered; }
    // The words' opacity (0 while the glyph shows) and the pop's current scale.
    double wordsOpacity() const;
    double popScale() const { return m_popScale; }
    bool isPopping() const { return m_pop.state() == QAbstractAnimation::Running; }
    QPainterPath tileShape() const;

    QSize sizeHint() const override { return QSize(46, 48); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MacDayCountTileRule::Face m_face;
    bool m_completed = false;
    bool m_hovered = false;
    int m_popCount = 0;
    double m_popScale = 1;
    MacAnimatedValue* m_glyph;
    QVariantAnimation m_pop;
};

} // namespace tev
