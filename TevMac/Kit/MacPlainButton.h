#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacOneDim.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QAbstractButton>

namespace tev {

// The base of the kit's own buttons: no chrome, a brief dim to 0.8 while pressed (at once)
// that fades back in 0.12 seconds on release, and one disabled dim (MacOneDim). Subclasses
// paint their face in paintFace(); the pressed opacity is already set on the painter.
class MacPlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MacPlainButton(QWidget* parent = nullptr, bool keepsInkWhileDisabled = false);

    bool hovering() const { return m_hovering; }
    // Pointer inside and enabled (here and in every ancestor).
    bool isHot() const { return m_hovering && isEnabled(); }
    double pressOpacity() const { return m_press.value(); }
    MacOneDim& oneDim() { return *m_oneDim; }
    const MacOneDim& oneDim() const { return *m_oneDim; }

    ThemeEnvironmentValues themeEnvironment() const { return ThemeEnvironmentValues::of(this); }
    bool reduceMotion() const;

    // The shape that takes clicks; the whole rectangle unless a subclass narrows it.
    virtual QPainterPath hitShape() const;
    // Whether the button holds the keyboard's focus (reached by Tab, not by a click): it then
    // wears the kit's keyboard halo behind its face.
    bool showsKeyboardHalo() const { return hasFocus() && m_keyboardFocus; }

signals:
    void hoveringChanged(bool hovering);

protected:
    virtual void paintFace(QPainter& painter) = 0;
    // A change that alters what is drawn or how the face is sized (hover, environment).
    virtual void stateChanged() {}

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // How much of the button shows while it comes or goes: its whole drawing is scaled about
    // `anchor` and faded by `opacity`. Default: all of it.
    struct Entrance {
        double scale = 1;
        double opacity = 1;
        QPointF anchor;
    };
    virtual Entrance entrance() const { return {}; }
    // The halo's corner radius; default: a capsule.
    virtual double haloRadius() const { return height() / 2.0; }
    bool hitButton(const QPoint& pos) const override;

private:
    void setHovering(bool hovering);

    MacOneDim* m_oneDim;
    MacAnimatedValue m_press;
    bool m_hovering = false;
    bool m_keyboardFocus = false;
};

} // namespace tev
