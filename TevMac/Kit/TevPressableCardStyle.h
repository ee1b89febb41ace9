#pragma once

#include <QGraphicsEffect>

class QAbstractButton;

namespace tev {

class MacAnimatedValue;

// The press of card-like buttons (paper swatches, the page head's card): while pressed the
// card is drawn at 97 % of its size about its centre and at 92 % opacity, springing there and
// back (response 0.28 s, damping 0.8). Applied as the button's graphics effect, so the
// button paints itself as usual.
class TevPressableCardStyle : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr double pressedScale = 0.97;
    static constexpr double pressedOpacity = 0.92;

    // Installs the style on `button` (which owns it) and returns it.
    static TevPressableCardStyle* apply(QAbstractButton* button);

    // 0 released, 1 pressed; the spring may pass either end briefly.
    double pressAmount() const;
    double scale() const { return 1 - (1 - pressedScale) * pressAmount(); }
    double opacity() const { return 1 - (1 - pressedOpacity) * pressAmount(); }

protected:
    void draw(QPainter* painter) override;

private:
    explicit TevPressableCardStyle(QAbstractButton* button);

    MacAnimatedValue* m_press = nullptr;
};

} // namespace tev
