#pragma once

#include <QWidget>

namespace tev {

// A bar 6 points high: a faint rounded track across its width and, from the leading edge, a
// filled rounded bar of `progress` (kept within 0 to 1) of the width, never narrower than 6
// points. Hidden from assistive technology.
class MacQuitDayBar : public QWidget {
    Q_OBJECT
public:
    explicit MacQuitDayBar(double progress = 0, QWidget* parent = nullptr);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // The filled bar's width in a bar `width` wide.
    static double filledWidth(double progress, double width);

    QSize sizeHint() const override { return QSize(120, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
};

} // namespace tev
