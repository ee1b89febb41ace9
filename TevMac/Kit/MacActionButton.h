#pragma once

#include "TevMac/Kit/MacPlainButton.h"

namespace tev {

class MacSpinner;

enum class MacButtonRole { primary, secondary, quiet };
enum class MacButtonSize { small, regular, large, head, page };

// What a button size selects.
struct MacButtonMetrics {
    double fontSize;
    double horizontalPadding;
    double verticalPadding;
    double minimumHeight; // 0: none
    static MacButtonMetrics of(MacButtonSize size);
};

// The capsule command button: an ink-filled primary, a washed secondary or a bare quiet one,
// in five sizes; while busy it is disabled, keeps its full ink, shows a spinner and reads
// "In progress".
class MacActionButton : public MacPlainButton {
    Q_OBJECT
public:
    struct Options {
        MacButtonRole role = MacButtonRole::primary;
        MacButtonSize size = MacButtonSize::regular;
        bool fillsWidth = false;
        bool takesNoVerticalRoom = false;
    };

    MacActionButton(const QString& title, Options options, QWidget* parent = nullptr);

    // The caller's own enabled state (the widget is disabled also while busy).
    void setCallerEnabled(bool enabled);
    bool isCallerEnabled() const { return m_callerEnabled; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    const Options& options() const { return m_options; }

    // Derived states.
    bool hoverLit() const;
    bool primaryDimmed() const;
    bool keepsInk() const;
    double fillOpacity() const; // the primary's ink fill: 1, or 0.33 while dimmed
    MacSpinner* spinner() const { return m_spinner; }
    // The capsule inside the widget (the widget also holds room for an outside spinner).
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    bool environmentEnabled() const;
    QSizeF titleSize() const;

    Options m_options;
    bool m_callerEnabled = true;
    bool m_busy = false;
    MacSpinner* m_spinner = nullptr;
    MacAnimatedValue m_wash;
    MacAnimatedValue m_fill;
};

} // namespace tev
