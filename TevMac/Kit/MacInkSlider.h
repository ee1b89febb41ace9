#pragma once

#include <QString>
#include <QWidget>

namespace tev {

// The kit's own slider: a wash track, an ink fill ending under a round ink knob. Dragging
// anywhere, the arrow keys (with repeat) and the accessibility increase and decrease move it;
// one step is a twentieth of the range. The caller owns the value (valueChanged).
class MacInkSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr double knob = 16;

    MacInkSlider(double value, double lo, double hi, QString name, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    void setSpokenValue(const QString& spoken);

    // The value after one step in `direction` (−1 or +1), clamped to the range.
    static double stepped(double value, double direction, double lo, double hi);
    // The value for a pointer at `x`: the knob's centre follows the pointer across the travel.
    static double dragged(double x, double trackWidth, double lo, double hi);
    // Where the value sits along the range, 0...1 (0 for an empty range).
    static double fraction(double value, double lo, double hi);

    void step(double direction);
    void drag(double x);
    double trackWidth() const { return std::max(width() - knob, 0.0); }

    QSize sizeHint() const override { return QSize(160, int(knob) + 6); }

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void write(double value);
    void describe();

    double m_value;
    double m_lo;
    double m_hi;
    QString m_spoken;
};

} // namespace tev
