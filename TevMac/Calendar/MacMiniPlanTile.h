#pragma once

#include "TevMac/Calendar/MacMonthAccessible.h"

#include <QAbstractButton>
#include <QWidget>

namespace tev {

// The small completion tile of a month to-do line: a 10-point square in the theme's tile
// colour, dimmed when done, showing on hover the step a click takes. It takes clicks in the
// 19-point square around it, never the keyboard focus, and never changes its state itself.
class MacMiniPlanTile : public QAbstractButton, public MacMonthAccessibleHost {
    Q_OBJECT
public:
    static constexpr double side = 10;
    static constexpr double hitSide = 19;

    MacMiniPlanTile(const QString& title, bool completed, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCompleted(bool completed);
    bool isCompleted() const { return m_completed; }
    bool hovering() const { return m_hovering; }
    // The square drawn, in the widget.
    QRectF squareRect() const;
    // The symbol the face shows: none at rest.
    QString symbol() const;
    // The opacity of the fill: dimmed when done and not hovered.
    double fillOpacity() const;

    QSize sizeHint() const override { return {int(hitSide), int(hitSide)}; }

    QAccessible::Role monthAccessibleRole() const override { return QAccessible::Button; }
    QString monthAccessibleValue() const override;
    QStringList monthActionNames() const override;
    void monthDoAction(const QString& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void refreshTexts();
    QString m_title;
    bool m_completed = false;
    bool m_hovering = false;
};

// The tile beside a month cell's folded line of repeating to-dos: the repeat symbol on a full
// tile; a mark only, hidden from assistive technology.
class MacMiniRepeatTile : public QWidget {
    Q_OBJECT
public:
    explicit MacMiniRepeatTile(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tev
