#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace tev {

// The product's lettering at a width, its height following at 132/325 of it, drawn in the ink
// (the caller may tint it).
class MacWordmark : public QWidget {
    Q_OBJECT
public:
    static constexpr double aspect = 325.0 / 132.0;

    explicit MacWordmark(double width, QWidget* parent = nullptr);
    static double heightFor(double width) { return width / aspect; }
    void setTint(std::optional<QColor> tint);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_width;
    std::optional<QColor> m_tint;
};

// The wordmark at 40 points, spoken as "Tev".
class MacLetterhead : public MacWordmark {
    Q_OBJECT
public:
    explicit MacLetterhead(QWidget* parent = nullptr);
};

// A full-window screen's top corners: the letterhead 22 points from the leading edge where a
// page title would sit, and any trailing content 20 points from the trailing edge, its last
// baseline level with the bottom of the letterhead.
class MacFirstRunCorner : public QWidget {
    Q_OBJECT
public:
    explicit MacFirstRunCorner(QWidget* trailing = nullptr, QWidget* parent = nullptr);

    MacLetterhead* letterhead() const { return m_letterhead; }
    QWidget* trailing() const { return m_trailing; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    MacLetterhead* m_letterhead;
    QWidget* m_trailing;
};

} // namespace tev
