#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <optional>

class QPainter;

namespace tev {

class MacDoneSweep;
class MacHabitRunMark;

// The square tile at the leading edge of a plan row: the row's place in the day (or a
// symbol), a check mark when done, and on hover the step the click takes.
class MacNumberTile : public QAbstractButton {
    Q_OBJECT
public:
    // The tile's measures: the Day list's by default, the week card's smaller square.
    struct Metrics {
        double side = 32;
        double radius = 8;
        double numberSize = 14;
        double symbolSize = 12;
        static Metrics day() { return {}; }
        static Metrics week() { return {18, 5, 10, 9.5}; }
    };

    explicit MacNumberTile(QWidget* parent = nullptr);
    void setMetrics(const Metrics& metrics);
    const Metrics& metrics() const { return m_metrics; }
    void setNumber(std::optional<int> number);
    void setIcon(std::optional<QString> icon);
    void setCompleted(bool completed);
    bool hovered() const { return m_hovered; }
    // How far the hover look has come in (0 rest → 1 hovered); it follows `hovered` with the
    // kit's hover motion.
    double hoverProgress() const { return m_hoverMotion.value(); }
    // What the tile shows now: a symbol name, the number's text, or nothing.
    QString face() const;
    // The font the number is drawn in: the tile's number size, smaller for a long number (down
    // to half) so that it fits inside the tile's sides.
    QFont numberFont() const;
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    QString faceFor(bool hovered) const;
    QFont numberFont(const QString& shown) const;
    void paintFace(QPainter& painter, const QString& shown, bool isNumber, const QColor& ink, double opacity);

    Metrics m_metrics;
    std::optional<int> m_number;
    std::optional<QString> m_icon;
    bool m_completed = false;
    bool m_hovered = false;
    MacAnimatedValue m_hoverMotion{this, 0};
};

// What a plan row draws inside its surface: the number tile, the title (dimmed when done, an
// event's unclamped, a to-do's at most six lines) and at the trailing edge an event's time or a
// repeating to-do's run. The live row and the read-only stills of a day share it, so both
// look alike; the face itself takes no part in clicks or assistive technology beyond its tile.
class MacPlanRowFace : public QWidget {
    Q_OBJECT
public:
    MacPlanRowFace(const QString& title, bool isEvent, QWidget* parent = nullptr);

    MacNumberTile* tile() const { return m_tile; }
    MacDoneSweep* title() const { return m_title; }
    MacHabitRunMark* runMark() const { return m_runMark; }
    // The trailing text label (an event's time); hidden while there is none.
    QLabel* trailing() const { return m_trailing; }

    void setTitle(const QString& title, bool isEvent);
    // The trailing text, read struck (a done event's time) or not; none hides it.
    void setTrailingText(const std::optional<QString>& text, bool struck);
    // A run shows the run mark (a mark that was hidden takes its run at once); none hides it.
    void setRun(std::optional<int> run);

private:
    MacNumberTile* m_tile = nullptr;
    MacDoneSweep* m_title = nullptr;
    QLabel* m_trailing = nullptr;
    MacHabitRunMark* m_runMark = nullptr;
};

} // namespace tev
