#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <functional>

namespace tev {

class MacTextView;

// An item's name as a clickable heading: serif 22 ink, up to 4 lines, a hover wash (0.2) on a
// rounded shape of radius 9 that is also what takes the click; never takes the keyboard.
// It stands 10 points out on each side and 4 above and below its slot, so the words line up
// with the column's edge while the wash reaches past it. The help is its tooltip and hint.
class MacGoalCardName : public MacPlainButton {
    Q_OBJECT
public:
    MacGoalCardName(const QString& title, const QString& help, std::function<void()> action, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setHelp(const QString& help);
    QString title() const;
    MacTextView* label() const { return m_label; }
    double washOpacity() const { return m_wash.value(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MacTextView* m_label;
    MacAnimatedValue m_wash;
};

} // namespace tev
