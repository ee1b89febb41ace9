#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"

#include <QTimer>
#include <QWidget>
#include <optional>

namespace tev {

// An eight-spoke spinner in ink (the colour on ink where it stands on ink). Its phase comes
// from the clock, so every spinner on screen turns in step.
class MacSpinner : public QWidget {
    Q_OBJECT
public:
    explicit MacSpinner(double size, QWidget* parent = nullptr);

    // The lit spoke at a time: one step every 0.1 s, modulo 8.
    static int phase(double secondsSince2001);
    // The opacity of spoke `index` at `phase`: 1 for the lit spoke, 0.1 less for each behind it.
    static double spokeOpacity(int phase, int index);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_size;
    QTimer m_tick;
};

// A thin progress bar in ink over a washed track; speaks its fraction as a percentage.
class MacProgressFill : public QWidget {
    Q_OBJECT
public:
    explicit MacProgressFill(QWidget* parent = nullptr);

    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return m_fraction; }
    // The fraction drawn: clamped to 0...1, 0 when absent or not finite.
    static double shown(std::optional<double> fraction);
    double drawnFraction() const { return m_drawn.value(); }

    QSize sizeHint() const override { return QSize(120, 4); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_fraction;
    MacAnimatedValue m_drawn;
};

} // namespace tev
