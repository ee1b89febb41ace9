#include "MacPageHeadButtons.h"

#include "MacKeyEquivalents.h"
#include "MacKitAccessible.h"
#include "MacKitPainting.h"
#include "MacSearchField.h"
#include "MacSymbols.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace tev {

namespace MacPageHeadControlsRule {

std::vector<Placed> placed(bool search, bool tabs, bool paging, bool actions)
{
    std::vector<Placed> out;
    const std::pair<Piece, bool> present[] = {
        {Piece::search, search}, {Piece::tabs, tabs}, {Piece::paging, paging}, {Piece::actions, actions}};
    for (const auto& [piece, is] : present) {
        if (!is)
            continue;
        const double gap = out.empty() ? 0 : out.back().piece == Piece::search ? 8 : 18;
        out.push_back({piece, gap});
    }
    return out;
}

std::vector<int> actionOrder(const std::vector<bool>& primary)
{
    std::vector<int> order;
    for (bool wantPrimary : {false, true})
        for (size_t i = 0; i < primary.size(); ++i)
            if (primary[i] == wantPrimary)
                order.push_back(int(i));
    return order;
}

} // namespace MacPageHeadControlsRule

namespace {
constexpr const char* macPageActionPrimaryProperty = "macPageActionIsPrimary";
QString macHeadText(const char* text)
{
    return QCoreApplication::translate("MacPageHead", text);
}
} // namespace

void macSetPageActionPrimary(QWidget* action, bool primary)
{
    action->setProperty(macPageActionPrimaryProperty, primary);
}

bool macPageActionIsPrimary(const QWidget* action)
{
    return action && action->property(macPageActionPrimaryProperty).toBool();
}

void macPageHeadReserve(QWidget* piece, bool reserved)
{
    if (!piece)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(piece->graphicsEffect());
    if (reserved && !effect) {
        effect = new QGraphicsOpacityEffect(piece);
        effect->setOpacity(0);
        piece->setGraphicsEffect(effect);
    } else if (!reserved && effect) {
        piece->setGraphicsEffect(nullptr);
    }
    piece->setEnabled(!reserved);
    MacAccessibleDescription d = macAccessible(piece);
    d.ignored = reserved;
    macSetAccessible(piece, d);
}

MacActionButton* macPageAction(const QString& title, const std::optional<QString>& help, MacButtonRole role, bool enabled,
    std::function<void()> action, QWidget* parent)
{
    auto* button = new MacActionButton(title, MacActionButton::Options{role, MacButtonSize::head, false, false}, parent);
    button->setCallerEnabled(enabled);
    if (help && !help->isEmpty())
        button->setToolTip(*help);
    macSetPageActionPrimary(button, role == MacButtonRole::primary);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

QList<QWidget*> macCalendarCreators(const MacPageHeadHooks& hooks)
{
    return {macPageAction(macHeadText("New to-do"), macHeadText("New to-do (%1)").arg(MacKeyEquivalents::shortcutText(MacKeyEquivalents::newItem())), MacButtonRole::secondary, true,
                hooks.requestNewTodo),
        macPageAction(macHeadText("New event"), macHeadText("Add an event to your calendar"), MacButtonRole::primary, true,
            hooks.requestNewEvent)};
}

MacSearchButton* macPageHeadSearch(const MacPageHeadHooks& hooks, QWidget* parent)
{
    return new MacSearchButton(macHeadText("Search"), macHeadText("Search (%1)").arg(MacKeyEquivalents::shortcutText(MacKeyEquivalents::search())), [hooks] {
        // A click that closed the palette (or the release of the press that did) opens nothing.
        if (hooks.closePaletteIfOpen())
            return;
        hooks.revealWindowThenOpenPalette();
    }, parent);
}

MacPageGlyphButton::MacPageGlyphButton(const QString& systemImage, const QString& label, const QString& help, bool enabled,
    std::function<void()> action, QWidget* parent)
    : MacInkButton(QString(), Options{0.66, false, HoverStyle::ramp, false}, parent), m_symbol(systemImage)
{
    setAccessibleName(label);
    setToolTip(help);
    setEnabled(enabled);
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

void MacPageGlyphButton::paintFace(QPainter& painter)
{
    ThemeRGBA ink = ThemeInkStyle{}.resolve(themeEnvironment());
    QColor c = macColor(ink);
    c.setAlphaF(float(c.alphaF() * inkOpacity()));
    const QRectF square = QRectF(rect()).adjusted(6, 6, -6, -6);
    macPaintSymbol(painter, m_symbol, square, c);
}

} // namespace tev
