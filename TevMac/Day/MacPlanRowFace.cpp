#include "TevMac/Day/MacPlanRowFace.h"

#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacHabitRunMark.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <cmath>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace tev {

namespace {

// The trailing ink is read when painting, so the row takes the paper of wherever it is shown
// (it is made before it joins its list).
QColor planRowTrailingInk(const QWidget* widget, bool struck)
{
    const auto env = ThemeEnvironmentValues::of(widget);
    return struck ? MacStruckInkStyle{}.resolve(env).toQColor() : ThemeInkMetaStyle{}.resolve(env).toQColor();
}

// An event's time or a run's number: a done event's time reads struck, like its title.
class MacPlanRowTrailingText final : public QLabel {
public:
    using QLabel::QLabel;
    bool struck = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(planRowTrailingInk(this, struck));
        painter.drawText(contentsRect(), int(alignment()), text());
    }
};

} // namespace

// ---- Tile ----------------------------------------------------------------------------------

MacNumberTile::MacNumberTile(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(32, 32);
    setCursor(Qt::ArrowCursor);
}

void MacNumberTile::setMetrics(const Metrics& metrics)
{
    m_metrics = metrics;
    const int side = int(std::lround(metrics.side));
    setFixedSize(side, side);
    update();
}

void MacNumberTile::setNumber(std::optional<int> number)
{
    m_number = number;
    update();
}

void MacNumberTile::setIcon(std::optional<QString> icon)
{
    m_icon = std::move(icon);
    update();
}

void MacNumberTile::setCompleted(bool completed)
{
    m_completed = completed;
    setToolTip(completed ? ModelText::localized(QStringLiteral("Uncomplete")) : ModelText::localized(QStringLiteral("Complete")));
    update();
}

QString MacNumberTile::face() const { return faceFor(m_hovered); }

QFont MacNumberTile::numberFont() const
{
    return numberFont(m_number ? QLocale().toString(*m_number) : QString());
}

QFont MacNumberTile::numberFont(const QString& shown) const
{
    // A quarter of the radius clear of each side keeps the digits off the rounded corners.
    return TevFontMemo::shrunkToFit(TevFontMemo::serif(m_metrics.numberSize, TevFontMemo::Weight::medium), shown,
                                    width() - m_metrics.radius / 2, 0.5);
}

QString MacNumberTile::faceFor(bool hovered) const
{
    if (hovered)
        return m_completed ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark");
    if (m_completed)
        return QStringLiteral("checkmark");
    if (m_icon)
        return *m_icon;
    if (m_number)
        return QLocale().toString(*m_number);
    return {};
}

void MacNumberTile::paintFace(QPainter& painter, const QString& shown, bool isNumber, const QColor& ink, double opacity)
{
    if (shown.isEmpty() || opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(opacity);
    if (isNumber) {
        painter.setFont(numberFont(shown));
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, shown);
    } else {
        const double side = macSymbolSide(m_metrics.symbolSize);
        macPaintSymbol(painter, shown, QRectF((width() - side) / 2, (height() - side) / 2, side, side), ink);
    }
    painter.restore();
}

void MacNumberTile::paintEvent(QPaintEvent*)
{
    const auto env = ThemeEnvironmentValues::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), m_metrics.radius, m_metrics.radius);
    // The dimmed fill of a done tile brightens as the hover comes in; the rest face fades out
    // while the hover face fades in.
    const double hover = std::clamp(m_hoverMotion.value(), 0.0, 1.0);
    QColor fill = ThemeTileStyle{0, false}.resolve(env).toQColor();
    if (m_completed) {
        const double dimmed = ThemeTileStyle{0, true}.resolve(env).toQColor().alphaF();
        fill.setAlphaF(dimmed + (fill.alphaF() - dimmed) * hover);
    }
    painter.fillPath(tile, fill);
    const QColor onTile = ThemeOnTileStyle{}.resolve(env).toQColor();
    const bool restIsNumber = !m_completed && !m_icon && m_number;
    paintFace(painter, faceFor(false), restIsNumber, onTile, 1 - hover);
    paintFace(painter, faceFor(true), false, onTile, hover);
}

void MacNumberTile::setHovered(bool hovered)
{
    m_hovered = hovered;
    m_hoverMotion.animateTo(hovered ? 1 : 0, MacMotion::orReduced(this, MacMotion::hover()));
    update();
}

void MacNumberTile::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void MacNumberTile::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

// ---- Face ----------------------------------------------------------------------------------

MacPlanRowFace::MacPlanRowFace(const QString& title, bool isEvent, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_tile = new MacNumberTile(this);
    m_title = new MacDoneSweep(title, false, this);
    m_title->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    m_title->setLineSpacing(3);
    m_title->setWraps(true);
    m_title->setMaxLines(isEvent ? 0 : 6);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_title, MacAccessibleDescription::hidden());
    auto* trailing = new QWidget(this);
    auto* trailingLine = new QHBoxLayout(trailing);
    trailingLine->setContentsMargins(0, 0, 0, 0);
    trailingLine->setSpacing(0);
    m_trailing = new MacPlanRowTrailingText(trailing);
    m_trailing->setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 13, TevFontMemo::Weight::regular));
    // A to-do's run: the kit's run mark in the meta ink, read when painting.
    m_runMark = new MacHabitRunMark(0, trailing);
    m_runMark->setInk([](const QWidget* mark) { return planRowTrailingInk(mark, false); });
    m_runMark->hide();
    trailingLine->addWidget(m_trailing, 0, Qt::AlignVCenter);
    trailingLine->addWidget(m_runMark, 0, Qt::AlignVCenter);
    trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(trailing, MacAccessibleDescription::hidden());
    // The tile and the trailing text sit centred on the title's first line: the title comes
    // down by what its first line's middle lacks of the tile's, the trailing text to the same
    // middle.
    const double lineMiddle = QFontMetricsF(m_title->textFont()).height() / 2;
    const double middle = m_tile->height() / 2.0;
    m_title->setVerticalInsets(std::max(0.0, middle - lineMiddle), 0);
    trailingLine->setContentsMargins(0, std::max(0, int(std::lround(middle - trailing->sizeHint().height() / 2.0))), 0, 0);
    row->addWidget(m_tile, 0, Qt::AlignTop);
    row->addWidget(m_title, 1);
    row->addWidget(trailing, 0, Qt::AlignTop);
    // Measured with the text's line in place; shown once there is a text.
    m_trailing->hide();
}

void MacPlanRowFace::setTitle(const QString& title, bool isEvent)
{
    m_title->setText(title);
    m_title->setMaxLines(isEvent ? 0 : 6);
}

void MacPlanRowFace::setTrailingText(const std::optional<QString>& text, bool struck)
{
    static_cast<MacPlanRowTrailingText*>(m_trailing)->struck = struck;
    m_trailing->setText(text.value_or(QString()));
    m_trailing->setVisible(text.has_value());
    m_trailing->update();
}

void MacPlanRowFace::setRun(std::optional<int> run)
{
    if (run)
        m_runMark->setRun(*run);
    m_runMark->setVisible(run.has_value());
}

} // namespace tev
