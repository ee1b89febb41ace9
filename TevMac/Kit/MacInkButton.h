#pragma once

#include "TevMac/Kit/MacPlainButton.h"

#include <QFont>

namespace tev {

// A text-like button in the theme's ink: faded at rest, full ink under the pointer or while
// it stands for the current choice (`ramp`); or always full ink on a capsule wash that shows
// under the pointer (`pill`).
class MacInkButton : public MacPlainButton {
    Q_OBJECT
public:
    enum class HoverStyle { ramp, pill };

    struct Options {
        double restOpacity = 0.66;
        bool isActive = false;
        HoverStyle hoverStyle = HoverStyle::ramp;
        bool matchesPillHeight = false;
    };

    MacInkButton(const QString& title, Options options, QWidget* parent = nullptr);
    explicit MacInkButton(const QString& title, QWidget* parent = nullptr) : MacInkButton(title, Options {}, parent) {}

    void setActive(bool active);
    bool isActive() const { return m_options.isActive; }
    const Options& options() const { return m_options; }
    void setLabelFont(const QFont& font);

    // 1 when active, a pill, or hot; else the rest opacity.
    double targetInkOpacity() const;
    double inkOpacity() const { return m_ink.value(); }
    double washOpacity() const { return m_wash.value(); }
    // Room around the label that the wash and hit area take (8 × 5 for a pill).
    QMargins labelPadding() const;

    QSize sizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    Options m_options;
    QFont m_font;
    MacAnimatedValue m_ink;
    MacAnimatedValue m_wash;
};

} // namespace tev
