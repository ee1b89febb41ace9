#include "TevMac/Kit/MacDragChip.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <cmath>

namespace tev {

namespace {

QFont chipBadgeFont()
{
    return TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 14, TevFontMemo::Weight::semibold);
}

} // namespace

MacDragChip::MacDragChip(const QString& title, const AppTheme& theme, Options options, QWidget* parent)
    : QWidget(parent), m_title(title), m_options(std::move(options))
{
    // The chip is drawn outside the window's environment: it sets its theme itself.
    AppThemeKey::set(this, theme);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

double MacDragChip::wordsWidth(std::optional<double> proposed)
{
    return std::min(proposed.value_or(wordsCap), wordsCap);
}

std::optional<QString> MacDragChip::badgeText(int count)
{
    if (count < 2)
        return std::nullopt;
    return QLocale().toString(count);
}

QSizeF MacDragChip::badgeSize() const
{
    const std::optional<QString> text = badgeText(m_options.count);
    if (!text)
        return {};
    const QFontMetricsF fm(chipBadgeFont());
    return QSizeF(std::ceil(fm.horizontalAdvance(*text)) + 16, std::ceil(fm.height()) + 4);
}

QString MacDragChip::shownTitle() const
{
    const QFontMetricsF fm(m_options.font);
    return fm.elidedText(m_title, Qt::ElideRight, wordsWidth(std::nullopt));
}

QRectF MacDragChip::wordsRect() const
{
    const QFontMetricsF fm(m_options.font);
    // A title cut to fit takes the whole cap.
    const double w = std::min(std::ceil(fm.horizontalAdvance(m_title)), wordsWidth(std::nullopt));
    const double h = std::max(std::ceil(fm.height()), badgeSize().height());
    return QRectF(m_options.horizontalPadding, m_options.verticalPadding + (h - std::ceil(fm.height())) / 2, w,
                  std::ceil(fm.height()));
}

QRectF MacDragChip::badgeRect() const
{
    const QSizeF badge = badgeSize();
    if (badge.isEmpty())
        return {};
    const QRectF words = wordsRect();
    // Standing on the title's baseline.
    const QFontMetricsF title(m_options.font);
    const QFontMetricsF digits(chipBadgeFont());
    const double baseline = words.top() + title.ascent();
    return QRectF(words.right() + 8, baseline - 2 - digits.ascent(), badge.width(), badge.height());
}

QSize MacDragChip::sizeHint() const
{
    const QRectF words = wordsRect();
    const QRectF badge = badgeRect();
    const double right = badge.isEmpty() ? words.right() : badge.right();
    const double bottom = std::max(words.bottom(), badge.isEmpty() ? 0.0 : badge.bottom());
    return QSize(int(std::ceil(right + m_options.horizontalPadding)), int(std::ceil(bottom + m_options.verticalPadding)));
}

QPixmap MacDragChip::pixmap() const
{
    const double dpr = devicePixelRatioF();
    QPixmap pix(sizeHint() * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    const_cast<MacDragChip*>(this)->resize(sizeHint());
    const_cast<MacDragChip*>(this)->render(&pix, QPoint(), QRegion(), QWidget::DrawChildren);
    return pix;
}

void MacDragChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QRectF all(rect());
    p.setClipPath(macRoundedRect(all, m_options.cornerRadius));
    if (m_options.onInk)
        p.fillRect(all, macColor(ThemeTileStyle {}.resolve(env)));
    else
        ThemeBackgroundView { env.appTheme, env.colorScheme }.paint(p, all, layoutDirection());
    const QColor tile = macColor(ThemeTileStyle {}.resolve(env));
    const QColor onTile = macColor(ThemeOnTileStyle {}.resolve(env));
    p.setFont(m_options.font);
    p.setPen(m_options.onInk ? onTile : macColor(ThemeInkStyle {}.resolve(env)));
    p.drawText(wordsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
    if (const std::optional<QString> badge = badgeText(m_options.count)) {
        const QRectF r = badgeRect();
        p.fillPath(macCapsule(r), m_options.onInk ? onTile : tile);
        p.setFont(chipBadgeFont());
        p.setPen(m_options.onInk ? tile : onTile);
        p.drawText(r, Qt::AlignCenter, *badge);
    }
}

} // namespace tev
