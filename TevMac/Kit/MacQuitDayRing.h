#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"

#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace tev {

namespace MacQuitRingArc {
// The filled outline of a ring's arc `band` thick in `rect`: from twelve o'clock, clockwise on
// screen, over `progress` of the turn (kept within 0 to 1), with round caps.
QPainterPath path(const QRectF& rect, double progress, double band);
} // namespace MacQuitRingArc

// The ring of the coming day: a faint full track and, when there is a progress, the ink arc
// (at least a dot at twelve o'clock). Takes the size it is given; hidden from assistive
// technology. A change of progress moves the arc's end with the kit's spring (a fade under
// reduce motion); the first progress, and a coming or going arc, show at once.
class MacQuitDayRing : public QWidget {
    Q_OBJECT
public:
    explicit MacQuitDayRing(QWidget* parent = nullptr);
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return m_progress; }
    // Where the arc's end is drawn now (moving toward `progress`).
    double drawnProgress() const { return m_drawn.value(); }
    bool isAnimating() const { return m_drawn.isAnimating() || m_fade.isAnimating(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_progress;
    MacAnimatedValue m_drawn {this, 0};
    MacAnimatedValue m_fade {this, 1};
};

} // namespace tev
