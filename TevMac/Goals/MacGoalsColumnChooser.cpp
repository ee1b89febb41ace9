#include "TevMac/Goals/MacGoalsColumnChooser.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPageListColumn.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tev {

namespace {
constexpr double nameSide = 10;
constexpr double nameTop = 4;
constexpr double nameRadius = 9;
constexpr double washRung = 0.2;

QFont nameFont()
{
    return TevFontMemo::system(14, TevFontMemo::Weight::semibold);
}
} // namespace

QString macGoalsColumnTitle(GoalKind kind, bool inHistory)
{
    if (inHistory)
        return ModelText::localized(kind == GoalKind::countdown ? QStringLiteral("Past countdowns")
                                                                : QStringLiteral("Completed goals"));
    return ModelText::localized(kind == GoalKind::countdown ? QStringLiteral("Countdowns") : QStringLiteral("Goals"));
}

std::optional<QRectF> insetPageListFrame(const std::optional<QRectF>& frame)
{
    if (!frame || !std::isfinite(frame->x()) || !(frame->width() - 20 > 0))
        return std::nullopt;
    return QRectF(frame->x() + 10, frame->y(), frame->width() - 20, frame->height());
}

// ---- Name

MacGoalsColumnChoice::MacGoalsColumnChoice(const QString& title, bool isShown, QWidget* parent)
    : MacPlainButton(parent), m_shown(isShown), m_wash(this, 0)
{
    setText(title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    m_wash.onChange = [this](double) { update(); };
    setAccessibleName(title);
    MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Button);
    d.selected = isShown;
    macSetAccessible(this, d);
}

QSize MacGoalsColumnChoice::sizeHint() const
{
    const QFontMetricsF metrics(nameFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * nameSide)),
                 int(std::ceil(metrics.height() + 2 * nameTop)));
}

QPainterPath MacGoalsColumnChoice::hitShape() const
{
    return macRoundedRect(QRectF(rect()), nameRadius);
}

void MacGoalsColumnChoice::stateChanged()
{
    // The shown name never washes.
    m_wash.animateTo(hovering() && !m_shown ? 1.0 : 0.0, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15));
}

void MacGoalsColumnChoice::paintFace(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (const double wash = m_wash.value(); wash > 0) {
        QColor c = macResolve(this, MacWashStyle {washRung});
        c.setAlphaF(c.alphaF() * wash);
        p.fillPath(macRoundedRect(QRectF(rect()), nameRadius), c);
    }
    p.setFont(nameFont());
    p.setPen(m_shown ? macResolve(this, ThemeInkStyle {}) : macResolve(this, ThemeInkMetaStyle {}));
    const QFontMetricsF metrics(nameFont());
    p.drawText(QPointF(nameSide, (height() - metrics.height()) / 2 + metrics.ascent()), text());
}

// ---- History switch

MacGoalsHistoryButton::MacGoalsHistoryButton(GoalKind shown, bool isOn, QWidget* parent)
    : MacPlainButton(parent), m_on(isOn), m_wash(this, 0)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(32, 32);
    m_wash.onChange = [this](double) { update(); };
    // It is named by where it leads.
    const QString leadsTo = macGoalsColumnTitle(shown, !isOn);
    setToolTip(leadsTo);
    setAccessibleName(leadsTo);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Button));
}

QPainterPath MacGoalsHistoryButton::hitShape() const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    return circle;
}

void MacGoalsHistoryButton::stateChanged()
{
    m_wash.animateTo(hovering() && !m_on ? 1.0 : 0.0, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15));
}

void MacGoalsHistoryButton::paintFace(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 32, 32);
    QPainterPath round;
    round.addEllipse(circle);
    p.fillPath(round, m_on ? macResolve(this, ThemeTileStyle {0, false}) : macResolve(this, MacWashStyle {0.42}));
    if (const double wash = m_wash.value(); wash > 0) {
        QColor c = macResolve(this, MacWashStyle {washRung});
        c.setAlphaF(c.alphaF() * wash);
        p.fillPath(round, c);
    }
    const QColor ink = m_on ? macResolve(this, ThemeOnTileStyle {})
                            : (hovering() ? macResolve(this, ThemeInkStyle {}) : macResolve(this, ThemeInkReadStyle {}));
    const double side = macSymbolSide(13);
    macPaintSymbol(p, QStringLiteral("clock.arrow.circlepath"),
                   QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side), ink);
}

// ---- Measure

QWidget* macGoalsColumnMeasure(QWidget* head)
{
    auto* padded = new QWidget;
    auto* layout = new QHBoxLayout(padded);
    // 36 points in, like the list's cards; a name's wash reaches 10 points before its words.
    layout->setContentsMargins(36 - int(nameSide), 0, 36, 0);
    layout->addWidget(head);
    return new MacPageListColumn(padded, false);
}

// ---- Row

MacGoalsColumnChooser::MacGoalsColumnChooser(GoalKind shown, bool inHistory, std::function<void(GoalKind)> pick,
                                             std::function<void()> onHistory, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mac.goals.chooser"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_goals = new MacGoalsColumnChoice(macGoalsColumnTitle(GoalKind::goal, inHistory), shown == GoalKind::goal);
    m_countdowns = new MacGoalsColumnChoice(macGoalsColumnTitle(GoalKind::countdown, inHistory),
                                            shown == GoalKind::countdown);
    for (auto [button, kind] : {std::pair {m_goals, GoalKind::goal}, std::pair {m_countdowns, GoalKind::countdown}})
        connect(button, &QAbstractButton::clicked, this, [pick, kind = kind] {
            if (pick)
                pick(kind);
        });
    row->addWidget(m_goals);
    // 20 points between the words: the washes' 10 points on each side.
    row->addWidget(m_countdowns);
    row->addStretch(1);
    row->addSpacing(8);
    m_history = new MacGoalsHistoryButton(shown, inHistory);
    connect(m_history, &QAbstractButton::clicked, this, [onHistory] {
        if (onHistory)
            onHistory();
    });
    row->addWidget(m_history);
}

} // namespace tev
