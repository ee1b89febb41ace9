#include "ThemeContactSheet.h"

#include "TevMac/Theme/PaperSpec.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace tev::testing {

namespace {

struct Tile {
    AppTheme theme;
    ColorScheme scheme;
};

constexpr int kTileWidth = 180;
constexpr int kTileHeight = 120;
constexpr int kColumns = 8;

void paintTile(QPainter& painter, const QRect& rect, const Tile& tile)
{
    painter.save();
    painter.setClipRect(rect);
    ThemeBackgroundView { tile.theme, tile.scheme }.paint(painter, rect);

    ThemeEnvironmentValues env { tile.theme, false, tile.scheme, false };
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ThemeInkStyle {}.resolve(env).toQColor());
    painter.drawText(rect.adjusted(10, 8, -10, 0), Qt::AlignLeft | Qt::AlignTop, tile.theme.displayName());

    font.setPixelSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(ThemeInkMetaStyle {}.resolve(env).toQColor());
    painter.drawText(rect.adjusted(10, 28, -10, 0), Qt::AlignLeft | Qt::AlignTop, tile.theme.identifier());

    // Accent swatch with its on-accent text, and a brand tile with on-brand text.
    const QRect accent(rect.left() + 10, rect.bottom() - 50, 70, 38);
    const QRect brand(rect.left() + 90, rect.bottom() - 50, 70, 38);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath accentPath;
    accentPath.addRoundedRect(accent, 8, 8);
    painter.fillPath(accentPath, ThemeAccentStyle {}.resolve(env).toQColor());
    painter.setPen(ThemeOnAccentStyle {}.resolve(env).toQColor());
    painter.drawText(accent, Qt::AlignCenter, QStringLiteral("accent"));
    QPainterPath brandPath;
    brandPath.addRoundedRect(brand, 8, 8);
    painter.fillPath(brandPath, ThemeTileStyle {}.resolve(env).toQColor());
    painter.setPen(ThemeOnTileStyle {}.resolve(env).toQColor());
    painter.drawText(brand, Qt::AlignCenter, QStringLiteral("ink"));
    painter.restore();
}

} // namespace

QImage renderThemeContactSheet()
{
    QList<Tile> tiles { { AppTheme::adaptive(), ColorScheme::light }, { AppTheme::adaptive(), ColorScheme::dark } };
    for (const PaperSpec& paper : PaperSpec::all())
        tiles.append({ AppTheme::paper(paper.id), colorSchemeFor(paper.mode) });
    for (const GradientSpec& gradient : GradientSpec::all())
        tiles.append({ AppTheme::gradient(gradient.id), colorSchemeFor(gradient.mode) });

    const int rows = int((tiles.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kTileWidth, rows * kTileHeight, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const QRect rect(int(i % kColumns) * kTileWidth, int(i / kColumns) * kTileHeight, kTileWidth, kTileHeight);
        paintTile(painter, rect.adjusted(2, 2, -2, -2), tiles[i]);
    }
    painter.end();
    return sheet;
}

} // namespace tev::testing
