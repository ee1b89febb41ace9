#include "TevMac/Goals/MacDayCountTile.h"

#include "TevMac/Goals/MacGoalWords.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tev {

namespace {
constexpr double tileRadius = 10;


QFont tileTracked(QFont font)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

// Two lines stacked and centred: a small word over a serif figure, or a figure over a word.
void paintStack(QPainter& p, const QRectF& rect, const QString& first, const QFont& firstFont, const QString& second,
                const QFont& secondFont, double lift, const QColor& color)
{
    const QFontMetricsF a(firstFont);
    const QFontMetricsF b(secondFont);
    const double height = a.height() + 1 + b.height();
    const double top = rect.top() + (rect.height() - height) / 2 - lift;
    p.setPen(color);
    p.setFont(firstFont);
    p.drawText(QRectF(rect.left(), top, rect.width(), a.height()), Qt::AlignCenter, first);
    p.setFont(secondFont);
    p.drawText(QRectF(rect.left(), top + a.height() + 1, rect.width(), b.height()), Qt::AlignCenter, second);
}
} // namespace

double macCompletionPopScale(double seconds)
{
    if (seconds <= 0)
        return 1;
    if (seconds < 0.12) {
        const double t = seconds / 0.12;
        const double eased = t * t * (3 - 2 * t);
        return 1 - 0.15 * eased;
    }
    const double after = seconds - 0.12;
    if (after >= 0.55)
        return 1;
    return 0.85 + 0.15 * MacAnimation::springValue(0.55, 0.5, after);
}

void macPaintDayCountTileFace(QPainter& p, const MacDayCountTileRule::Face& face, const QRectF& rect,
                              const QColor& color)
{
    using Case = MacDayCountTileRule::Face::Case;
    switch (face.kind) {
    case Case::days: {
        const QString count = ModelText::format(QStringLiteral("%lld"), {QString::number(face.days)});
        const QString unit = ModelText::localized(face.days == 1 ? QStringLiteral("DAY") : QStringLiteral("DAYS"));
        paintStack(p, rect, count, TevFontMemo::shrunkToFit(TevFontMemo::serif(19, TevFontMemo::Weight::medium), count, rect.width(), 0.5),
                   unit, TevFontMemo::shrunkToFit(tileTracked(TevFontMemo::system(9, TevFontMemo::Weight::semibold)), unit, rect.width(), 0.7),
                   1, color);
        break;
    }
    case Case::date:
        paintStack(p, rect, face.month,
                   TevFontMemo::shrunkToFit(tileTracked(TevFontMemo::system(9, TevFontMemo::Weight::semibold)), face.month, rect.width(), 0.7),
                   face.day, TevFontMemo::shrunkToFit(TevFontMemo::serif(19, TevFontMemo::Weight::medium), face.day, rect.width(), 0.6), 0,
                   color);
        break;
    case Case::today:
    case Case::past: {
        const QString word = ModelText::localized(face.kind == Case::today ? QStringLiteral("TODAY")
                                                                           : QStringLiteral("PAST"));
        p.setPen(color);
        p.setFont(TevFontMemo::shrunkToFit(tileTracked(TevFontMemo::system(10, TevFontMemo::Weight::semibold)), word, rect.width(), 0.8));
        p.drawText(rect, Qt::AlignCenter, word);
        break;
    }
    }
}

MacDayCountTile::MacDayCountTile(QWidget* parent) : QWidget(parent), m_glyph(new MacAnimatedValue(this, 0))
{
    setFixedSize(46, 48);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
    m_glyph->onChange = [this](double) { update(); };
    m_pop.setStartValue(0.0);
    m_pop.setEndValue(macCompletionPopSeconds);
    m_pop.setDuration(int(macCompletionPopSeconds * 1000));
    connect(&m_pop, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_popScale = macCompletionPopScale(value.toDouble());
        update();
    });
    connect(&m_pop, &QVariantAnimation::finished, this, [this] {
        m_popScale = 1;
        update();
    });
}

void MacDayCountTile::setFace(const MacDayCountTileRule::Face& face)
{
    if (face == m_face)
        return;
    m_face = face;
    update();
}

void MacDayCountTile::setCompleted(bool completed)
{
    if (completed == m_completed)
        return;
    m_completed = completed;
    update();
}

void MacDayCountTile::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // The reduced motion is a fade of the same length.
    m_glyph->animateTo(hovered ? 1.0 : 0.0, MacMotion::orReduced(this, MacMotion::hover()));
}

void MacDayCountTile::setPop(int pop)
{
    if (pop == m_popCount)
        return;
    m_popCount = pop;
    if (macReduceMotion(this))
        return;
    m_pop.stop();
    m_pop.start();
}

double MacDayCountTile::wordsOpacity() const
{
    return 1 - m_glyph->value();
}

QPainterPath MacDayCountTile::tileShape() const
{
    return macRoundedRect(QRectF(rect()), tileRadius);
}

void MacDayCountTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_popScale != 1) {
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(m_popScale, m_popScale);
        p.translate(-c);
    }
    p.fillPath(tileShape(), macResolve(this, ThemeTileStyle {0, false}));
    const QColor onTile = macResolve(this, ThemeOnTileStyle {});
    const double words = wordsOpacity();
    if (words > 0) {
        p.save();
        p.setOpacity(words);
        macPaintDayCountTileFace(p, m_face, QRectF(rect()).adjusted(3, 0, -3, 0), onTile);
        p.restore();
    }
    if (m_glyph->value() > 0) {
        p.save();
        p.setOpacity(m_glyph->value());
        const double side = macSymbolSide(15);
        const QPointF c = QRectF(rect()).center();
        macPaintSymbol(p, m_completed ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark"),
                       QRectF(c.x() - side / 2, c.y() - side / 2, side, side), onTile);
        p.restore();
    }
}

} // namespace tev
