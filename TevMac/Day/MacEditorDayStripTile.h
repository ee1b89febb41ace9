#pragma once

#include "TevMac/Kit/MacPlainButton.h"

#include <QString>
#include <functional>
#include <variant>

namespace tev {

// One tile of the day strip: a short word over a day number or a symbol, with looks for the
// picked day (brand fill), the open day, a resting button, the pointer and the keyboard cursor.
// It never takes focus; the strip holds it.
class MacEditorDayStripTile : public MacPlainButton {
    Q_OBJECT
public:
    struct Number {
        QString text;
    };
    struct Glyph {
        QString name;
    };
    using Figure = std::variant<Number, Glyph>;

    struct Face {
        QString word;
        Figure figure;
        bool isPicked = false;
        bool isToday = false;
        bool rests = false;
        bool hasCursor = false;
        QString help;
        QString spoken;
        QString spokenValue;
    };

    // The room around the tile for the cursor's halo; two tiles side by side leave the strip's 4
    // points between them.
    static constexpr int haloRoom = 2;

    explicit MacEditorDayStripTile(std::function<void()> action, QWidget* parent = nullptr);
    void setFace(const Face& face);
    const Face& face() const { return m_face; }
    // The figure's frame height: the serif 18 medium line, so number and glyph tiles line up.
    static double figureHeight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;

private:
    QRectF tileRect() const;
    Face m_face;
};

} // namespace tev
