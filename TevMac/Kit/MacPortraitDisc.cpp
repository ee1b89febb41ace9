#include "TevMac/Kit/MacPortraitDisc.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacProfilePhotoImage.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

namespace tev {

MacPortraitDisc::MacPortraitDisc(double size, MacProfilePhotoImages* images, QWidget* parent)
    : QWidget(parent), m_size(size), m_images(images)
{
    setFixedSize(sizeHint());
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

QSize MacPortraitDisc::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

std::optional<QString> MacPortraitDisc::portraitInitial(const std::optional<QString>& firstName)
{
    const QString trimmed = firstName.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

void MacPortraitDisc::setProfile(const std::optional<QByteArray>& photo, const std::optional<QString>& firstName)
{
    m_firstName = firstName;
    if (m_photo) {
        m_photo->deleteLater();
        m_photo = nullptr;
    }
    if (photo) {
        m_photo = new MacProfilePhotoImage(*photo, m_size, m_images, this);
        m_photo->setClipsToCircle(true);
        m_photo->setGeometry(rect());
        m_photo->show();
    }
    update();
}

void MacPortraitDisc::paintEvent(QPaintEvent*)
{
    if (m_photo)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QRectF disc(0, 0, m_size, m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(macColor(ThemeTileStyle {}.resolve(env)));
    p.drawEllipse(disc);
    const QColor onTile = macColor(ThemeOnTileStyle {}.resolve(env));
    if (const std::optional<QString> letter = initial()) {
        p.setFont(TevFontMemo::serif(initialPointSize(), TevFontMemo::Weight::semibold));
        p.setPen(onTile);
        p.drawText(disc, Qt::AlignCenter, *letter);
        return;
    }
    const double side = macSymbolSide(heartPointSize());
    macPaintSymbol(p, QStringLiteral("heart.fill"), QRectF(disc.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), onTile);
}

} // namespace tev
