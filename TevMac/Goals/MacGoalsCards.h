#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/GoalsRoad.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace tev {

class MacTileBurstSource;
class SleepClock;

// The road's geometry in points: the axis at y 25, today at x 6.5, the length L of a road
// view W wide (10 less when it reaches beyond its span, never below 1).
struct MacGoalsRoadGeometry {
    static constexpr double height = 49;
    static constexpr double axis = 25;
    static constexpr double start = 6.5;
    static double length(double width, bool reachesBeyond);
    static double x(double fraction, double width, bool reachesBeyond);
    // The fraction under a pointer at `x` (clamped to 0…1); none before the width is known.
    static std::optional<double> fraction(double x, double width, bool reachesBeyond);
    // At most one month mark per 72 points of road, at least 1, at most 7.
    static int monthLimit(double length);

    // One drawn stop: where its centre is and how it is drawn.
    struct Dot {
        enum class Look { dot, ring, selected };
        int index = 0;
        QPointF centre;
        Look look = Look::dot;
        bool operator==(const Dot&) const = default;
    };
    // The stops drawn for `road` at width W with `selected` drawn large: at most three a
    // cluster, stacked upwards, the selected one taking the last place when it is hidden.
    static std::vector<Dot> dots(const GoalsRoad& road, double width, int selected);
};

// Paints the road (line, arrowhead, today mark and word, month marks, stops) in one pass.
void macPaintGoalsRoad(QPainter& painter, const GoalsRoad& road, double width, int selected, const QString& todayLabel,
                       const QColor& ink, const QColor& meta);

// The drawing of the road; it only draws (hidden from assistive technology).
class MacGoalsRoadView : public QWidget {
    Q_OBJECT
public:
    explicit MacGoalsRoadView(QWidget* parent = nullptr);
    void setRoad(const GoalsRoad& road, int selected);
    int selected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(300, int(MacGoalsRoadGeometry::height)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GoalsRoad m_road;
    int m_selected = 0;
};

// The caption ("3 goals ahead") over the road, the scrub (press, drag, release: each stop
// reached lifts its card and is reported, letting go chooses the last one) and the road's one
// adjustable element for assistive technology.
class MacGoalsRoadNavigator : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        GoalsRoad road;
        GoalKind kind = GoalKind::goal;
        Date today;
        std::optional<Uuid> selectedId;
    };
    struct Callbacks {
        std::function<void(std::optional<Uuid>)> setLifted;
        std::function<void(const Uuid&)> onReach;
        std::function<void(const Uuid&)> onChoose;
        // The end of a scrub that reached stops: how many, and "goals" or "countdowns".
        std::function<void(int moved, const QString& page)> onScrubbed;
    };

    MacGoalsRoadNavigator(Inputs inputs, Callbacks callbacks, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }

    int selectedIndex() const;
    const std::optional<GoalsRoadFinger>& finger() const { return m_finger; }
    QString caption() const;
    QString spokenValue() const;
    // VoiceOver's increment (+1) and decrement (−1).
    void adjust(int step);
    MacGoalsRoadView* roadView() const { return m_view; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void moveFinger(double x);
    void refresh();

    Inputs m_in;
    Callbacks m_cb;
    std::optional<GoalsRoadFinger> m_finger;
    MacGoalsRoadView* m_view;
};

// The card form of one open goal or countdown in the list column: the title, the big day
// figure (count and unit, or "Today", "Past"), the date and, for a countdown, a bar of the
// time waited; on ink. It selects and opens like a row, lifts while the road's finger is on its
// goal and pops its figure when the page celebrates it.
class MacGoalListCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Goal item;
        bool isSelected = false;
        bool isKeyFocused = false;
        bool isLifted = false;
        Date today;
        int celebrations = 0;
    };
    struct Callbacks {
        std::function<void(MacRowClick)> onSelect;
        std::function<void()> onOpen;
        std::function<void()> onOpenEditor;
        std::function<void(Date)> onRedate;
        std::function<void(Date)> onCompleteOn;
    };

    MacGoalListCard(Inputs inputs, Callbacks callbacks, QWidget* parent = nullptr);
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_in; }

    // One-shot requests: the card whose item has the id opens its popover and clears it.
    void takeDateRequest(std::optional<Uuid>& request);
    void takeWhenRequest(std::optional<Uuid>& request);
    QWidget* openPopover() const { return m_popover; }

    double liftScale() const { return m_lift.value(); }
    bool isPopping() const { return m_popping; }
    // How many pops have started; the wait of each runs on this clock (unset: the process's).
    int popsStarted() const { return m_pops; }
    void setSleepClock(SleepClock* clock) { m_sleepClock = clock; }
    void endPop();
    // The figure line's rectangle and its baseline (both in the card).
    QRectF figureRect() const;
    double figureBaseline() const;
    QRectF dateRect() const;
    // The figure's words as drawn: the count ("12") and its unit, or the word alone.
    std::pair<QString, QString> figureWords() const;
    QString spokenSummary() const;

    // What the card's words take at a width: the title's lines and the figure's fonts,
    // shrunk to fit. Laid out once per width and words, not on every frame.
    struct Fit {
        QString key;
        QStringList titleLines;
        QFont countFont;
        QFont unitFont;
        QString count;
        QString unit;
    };
    const Fit& fit(double width) const;
    // How many times the words were laid out (each change of width or words once).
    int fitsMade() const { return m_fitsMade; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh(const Inputs& before);
    void openDatePopover(bool completion);
    double titleHeight(double width) const;

    Inputs m_in;
    Callbacks m_cb;
    // Where a left press went down and what kind of click it was; forgotten once it moves
    // into a drag.
    std::optional<QPointF> m_pressAt;
    MacRowClickKind m_pressClick;
    bool m_hovering = false;
    bool m_popping = false;
    int m_pops = 0;
    SleepClock* m_sleepClock = nullptr;
    MacAnimatedValue m_lift;
    MacAnimatedValue m_popScale;
    MacTileBurstSource* m_burst = nullptr;
    QWidget* m_burstAnchor = nullptr;
    QPointer<QWidget> m_popover;
    mutable Fit m_fit;
    mutable int m_fitsMade = 0;
};

} // namespace tev
