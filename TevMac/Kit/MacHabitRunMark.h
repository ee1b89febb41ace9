#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"

#include <QColor>
#include <QWidget>
#include <functional>

namespace tev {

// The mark of a run of days: a flame beside the run's number in medium monospaced digits, at
// least two digits wide and aligned to the right, so runs of one and two digits line up. When
// the number changes while shown its digits roll to the new value on the run-mark spring; at
// once under reduce motion. It has no colour of its own: `ink` gives the foreground of the
// place it is drawn in (default: the palette's text colour), read at each paint. Hidden from
// assistive technology: its row speaks the run.
class MacHabitRunMark final : public QWidget {
    Q_OBJECT
public:
    explicit MacHabitRunMark(int run = 0, QWidget* parent = nullptr);

    int run() const { return m_run; }
    void setRun(int run);
    void setInk(std::function<QColor(const QWidget*)> ink);

    // The number as shown (the locale's grouping included).
    QString text() const;
    static QString text(int run);
    bool isRolling() const { return m_roll.isAnimating(); }
    // How far the roll has come, 0 → 1 (1 at rest).
    double rollProgress() const { return m_roll.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double spacing = 3;
    static QFont numberFont();
    static double flameSide();
    // The number's frame for a text: at least two digits wide.
    static double numberWidth(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ink() const;

    int m_run;
    int m_previous;
    MacAnimatedValue m_roll;
    std::function<QColor(const QWidget*)> m_ink;
};

} // namespace tev
