#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Models/Goal.h"

#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

// The title of a Goals column: "Goals", "Countdowns", or in History "Completed goals", "Past
// countdowns". It names the column's chooser, its History switch and its list.
QString macGoalsColumnTitle(GoalKind kind, bool inHistory);

// The list frame the Goals page reports to the notices around it: 10 points off each side;
// none when absent, when its x is not finite or when it is 20 points wide or less.
std::optional<QRectF> insetPageListFrame(const std::optional<QRectF>& frame);

// One column name of the head: strong while its column is shown, faint otherwise; the faint one
// washes a rounded rectangle beyond its words under the pointer.
class MacGoalsColumnChoice : public MacPlainButton {
    Q_OBJECT
public:
    MacGoalsColumnChoice(const QString& title, bool isShown, QWidget* parent = nullptr);
    bool isShown() const { return m_shown; }
    double washOpacity() const { return m_wash.value(); }
    QSize sizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    bool m_shown;
    MacAnimatedValue m_wash;
};

// The round History switch: a clock in a circle, filled as a tile while History is on.
class MacGoalsHistoryButton : public MacPlainButton {
    Q_OBJECT
public:
    MacGoalsHistoryButton(GoalKind shown, bool isOn, QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    double washOpacity() const { return m_wash.value(); }
    QSize sizeHint() const override { return QSize(32, 32); }
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    bool m_on;
    MacAnimatedValue m_wash;
};

// The head of a Goals column: the two names (goals, then countdowns) and at the far end the
// History switch. It changes nothing itself: a click on a name calls `pick` with its kind (also
// the kind shown), a click on the switch `onHistory`.
class MacGoalsColumnChooser : public QWidget {
    Q_OBJECT
public:
    MacGoalsColumnChooser(GoalKind shown, bool inHistory, std::function<void(GoalKind)> pick,
                          std::function<void()> onHistory, QWidget* parent = nullptr);
    MacGoalsColumnChoice* choice(GoalKind kind) const { return kind == GoalKind::countdown ? m_countdowns : m_goals; }
    MacGoalsHistoryButton* historyButton() const { return m_history; }

private:
    MacGoalsColumnChoice* m_goals;
    MacGoalsColumnChoice* m_countdowns;
    MacGoalsHistoryButton* m_history;
};

// The head of a goals column at the list's measure: 36 points in on each side, then the page's
// list column kept to the leading edge, so the head's words start where the cards' do.
QWidget* macGoalsColumnMeasure(QWidget* head);

} // namespace tev
