#pragma once

#include "TevMac/Kit/MacPlainButton.h"

namespace tev {

// The application's on/off switch: an ink capsule 36 by 22 with a round knob that slides from
// end to end; toggled by a click in the capsule or by Space.
class MacSwitch : public MacPlainButton {
    Q_OBJECT
public:
    // `label` names the switch for assistive technology; it is not drawn.
    explicit MacSwitch(const QString& label, QWidget* parent = nullptr);

    // 0 off, 1 on; moves with the hover animation (at once under reduce motion).
    double knobPosition() const { return m_knob.value(); }
    // The ink overlay on an off knob in dark appearance.
    double knobOverlayOpacity() const;
    // The distance from the top to the cap-height line the switch centres on.
    double baselineOffset() const;

    QSize sizeHint() const override { return QSize(36, 22); }
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void follow(bool animated);
    MacAnimatedValue m_knob;
};

// The theme's ink as the tint (highlight and link colours) of a widget's content, for the
// effective appearance.
void macApplyInkTint(QWidget* widget);

} // namespace tev
