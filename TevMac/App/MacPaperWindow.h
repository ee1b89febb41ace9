#pragma once

#include <QWidget>

namespace tev {

// A top-level window drawn on the theme's paper: it follows the theme environment's current
// theme and scheme, hands them to its content, and closes on Escape when asked to.
class MacPaperWindow : public QWidget {
    Q_OBJECT
public:
    explicit MacPaperWindow(QWidget* parent = nullptr);

    void setClosesOnEscape(bool closes);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followTheme();

    bool m_closesOnEscape = false;
};

} // namespace tev
