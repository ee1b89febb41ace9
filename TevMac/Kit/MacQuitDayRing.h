#pragma once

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
// technology.
class MacQuitDayRing : public QWidget {
    Q_OBJECT
public:
    explicit MacQuitDayRing(QWidget* parent = nullptr);
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_progress;
};

} // namespace tev
