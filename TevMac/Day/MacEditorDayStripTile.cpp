#include "TevMac/Day/MacEditorDayStripTile.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tev {

namespace {
constexpr double stripTileHeight = 52;
constexpr double stripTileRadius = 10;
} // namespace

MacEditorDayStripTile::MacEditorDayStripTile(std::function<void()> action, QWidget* parent) : MacPlainButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

double MacEditorDayStripTile::figureHeight()
{
    static const double height = TevFontMemo::lineHeight(TevFontMemo::serif(18, TevFontMemo::Weight::medium));
    return height;
}

void MacEditorDayStripTile::setFace(const Face& face)
{
    m_face = face;
    setToolTip(face.help);
    setAccessibleName(face.spoken);
    setAccessibleDescription(face.spokenValue);
    setCheckable(true);
    setChecked(face.isPicked); // the selected trait
    update();
}

QSize MacEditorDayStripTile::sizeHint() const
{
    return QSize(56, int(stripTileHeight) + 2 * haloRoom);
}

QSize MacEditorDayStripTile::minimumSizeHint() const
{
    return QSize(30, int(stripTileHeight) + 2 * haloRoom);
}

QRectF MacEditorDayStripTile::tileRect() const
{
    return QRectF(rect()).adjusted(haloRoom, haloRoom, -haloRoom, -haloRoom);
}

QPainterPath MacEditorDayStripTile::hitShape() const
{
    return macRoundedRect(tileRect(), stripTileRadius);
}

void MacEditorDayStripTile::paintFace(QPainter& p)
{
    const QRectF tile = tileRect();
    const QPainterPath shape = macRoundedRect(tile, stripTileRadius);
    if (m_face.hasCursor)
        macPaintKeyboardHalo(p, this, tile, stripTileRadius);
    if (hovering() && !m_face.isPicked)
        p.fillPath(shape, macResolve(this, MacWashStyle { 0.2 }));
    if (m_face.rests)
        p.fillPath(shape, macResolve(this, MacInkWashStyle { 0.14 }));
    if (m_face.isPicked)
        p.fillPath(shape, macResolve(this, ThemeBrandStyle {}));

    const QColor onBrand = macResolve(this, ThemeOnBrandStyle {});
    const QColor wordColour = m_face.isPicked ? onBrand
                              : m_face.isToday ? macResolve(this, ThemeInkStyle {})
                                               : macResolve(this, ThemeInkMetaStyle {});
    const QColor figureColour = m_face.isPicked ? onBrand : macResolve(this, ThemeInkStyle {});

    QFont wordFont = TevFontMemo::system(10.5, m_face.isPicked || m_face.isToday ? TevFontMemo::Weight::semibold
                                                                                  : TevFontMemo::Weight::medium);
    const double wordRoom = tile.width() - 4;
    // A long word tightens, then shrinks to 80 % before it is cut off.
    for (double scale = 1.0; scale >= 0.8; scale -= 0.05) {
        QFont trial = wordFont;
        trial.setPointSizeF(10.5 * scale);
        if (scale < 1.0)
            trial.setLetterSpacing(QFont::PercentageSpacing, 96);
        wordFont = trial;
        if (QFontMetricsF(trial).horizontalAdvance(m_face.word) <= wordRoom)
            break;
    }
    const QFontMetricsF wordMetrics(wordFont);
    const double wordHeight = wordMetrics.height();
    const double contentHeight = wordHeight + 1 + figureHeight();
    const double top = tile.top() + (tile.height() - contentHeight) / 2;
    p.setFont(wordFont);
    p.setPen(wordColour);
    p.drawText(QRectF(tile.left() + 2, top, wordRoom, wordHeight), Qt::AlignHCenter | Qt::AlignVCenter,
               wordMetrics.elidedText(m_face.word, Qt::ElideRight, wordRoom));

    const QRectF figure(tile.left(), top + wordHeight + 1, tile.width(), figureHeight());
    if (const auto* number = std::get_if<Number>(&m_face.figure)) {
        p.setFont(TevFontMemo::serif(18, TevFontMemo::Weight::medium));
        p.setPen(figureColour);
        p.drawText(figure, Qt::AlignCenter, number->text);
    } else if (const auto* glyph = std::get_if<Glyph>(&m_face.figure)) {
        const double side = macSymbolSide(14);
        macPaintSymbol(p, glyph->name, QRectF(figure.center().x() - side / 2, figure.center().y() - side / 2, side, side),
                       figureColour);
    }
    const MacAccessibilityValues settings = MacAccessibilitySettings::shared().values();
    if (macContrastEdgeDraws(m_face.isPicked || m_face.rests, settings.showsButtonShapes, settings.increasedContrast))
        macPaintContrastEdge(p, this, tile, MacShape { stripTileRadius });
}

} // namespace tev
