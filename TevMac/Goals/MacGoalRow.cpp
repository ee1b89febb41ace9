#include "TevMac/Goals/MacGoalRow.h"

#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Goals/MacDayCountTile.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace tev {

MacDatePopover::Inputs MacGoalDatePopover::inputs(const Goal& item, Date today, std::function<void(Date)> onPick,
                                                  const Calendar& calendar)
{
    MacDatePopover::Inputs in;
    in.today = today;
    in.surface = MacDatePopover::Surface::paper;
    in.returnPicksSelection = false;
    in.onPick = std::move(onPick);
    if (item.isCompleted) {
        in.title = GoalKindWords::completionDatePrompt(item.kind);
        in.selected = calendar.startOfDay(item.completedAt.value_or(item.eventDate));
        in.lastSelectableDay = today;
    } else {
        in.title = GoalKindWords::datePrompt(item.kind);
        in.selected = calendar.startOfDay(item.eventDate);
        in.firstSelectableDay = std::min(calendar.startOfDay(item.eventDate), calendar.startOfDay(today));
    }
    return in;
}

MacDatePopover::Inputs MacGoalWhenPopover::inputs(const Goal& item, Date today, std::function<void(Date)> onPick,
                                                  const Calendar& calendar)
{
    MacDatePopover::Inputs in;
    in.title = GoalKindWords::completionDatePrompt(item.kind);
    in.selected = std::min(calendar.startOfDay(item.eventDate), calendar.startOfDay(today));
    in.lastSelectableDay = today;
    in.today = today;
    in.returnPicksSelection = true;
    in.surface = MacDatePopover::Surface::paper;
    in.onPick = std::move(onPick);
    return in;
}

QWidget* macShowGoalDatePopover(QWidget* anchor, MacDatePopover::Inputs inputs)
{
    auto* window = new QWidget(anchor, Qt::Popup);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(14, 14, 14, 14);
    QPointer<QWidget> closing(window);
    std::function<void(Date)> pick = std::move(inputs.onPick);
    inputs.onPick = [closing, pick](Date day) {
        if (closing)
            closing->close();
        if (pick)
            pick(day);
    };
    inputs.onEscape = [closing] {
        if (closing)
            closing->close();
    };
    // Made without a parent: the layout takes it in as a child (a popover made with the window
    // as parent would stay a separate, never shown pop-up of its own).
    auto* popover = new MacDatePopover(std::move(inputs));
    layout->addWidget(popover);
    window->adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - window->width())));
        if (at.y() + window->height() > room.bottom())
            at.setY(std::max(room.top(), anchor->mapToGlobal(QPoint(0, 0)).y() - window->height() - 4));
    }
    window->move(at);
    window->show();
    return window;
}

QString macGoalBurstId(const Uuid& id)
{
    return QStringLiteral("goal-") + id.uuidString().toUpper();
}

namespace {

// The tile's button: the tile is its face; a click completes or reopens; never focused.
class MacGoalTileButton final : public MacPlainButton {
public:
    MacGoalTileButton(MacDayCountTile* tile, QWidget* parent) : MacPlainButton(parent), m_tile(tile)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(46, 48);
        tile->setParent(this);
        tile->move(0, 0);
        connect(this, &MacPlainButton::hoveringChanged, this, [this](bool hovering) { m_tile->setHovered(hovering); });
    }
    QPainterPath hitShape() const override { return m_tile->tileShape(); }

protected:
    void paintFace(QPainter&) override {}

private:
    MacDayCountTile* m_tile;
};

double titleFirstLineCentre()
{
    static const double centre = TevFontMemo::lineHeight(TevFontMemo::serif(15, TevFontMemo::Weight::regular)) / 2;
    return centre;
}

} // namespace

MacGoalRow::MacGoalRow(Inputs inputs, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_cb(std::move(callbacks))
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    m_tile = new MacDayCountTile;
    m_tileButton = new MacGoalTileButton(m_tile, content);
    connect(static_cast<MacGoalTileButton*>(m_tileButton), &QAbstractButton::clicked, this, [this] {
        if (m_cb.onToggle)
            m_cb.onToggle();
    });
    m_title = new MacTextView;
    m_title->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    m_title->setInk(macInk());
    m_title->setWraps(true);
    m_title->setMaxLines(4);
    m_title->setLineSpacing(3);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_title, MacAccessibleDescription::hidden());
    m_date = new MacTextView;
    m_date->setFont(TevFontMemo::system(13, TevFontMemo::Weight::medium));
    m_date->setInk(macReadInk());
    m_date->setFixedHeight(26);
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_date->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tile and the date centre on the title's first line.
    const int firstLine = int(std::round(titleFirstLineCentre()));
    line->addWidget(m_tileButton, 0, Qt::AlignTop);
    line->addWidget(m_title, 1, Qt::AlignTop);
    line->addSpacing(12);
    line->addWidget(m_date, 0, Qt::AlignTop);
    m_title->setContentsMargins(0, std::max(0, 24 - firstLine), 0, 0);
    m_date->setContentsMargins(0, 11, 0, 0);
    m_surface = new MacRowSurface(content, 7, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_surface);
    setAttribute(Qt::WA_Hover);
    m_burst = new MacTileBurstSource(m_tile, MacTileBurstKey {macGoalBurstId(m_in.item.id), std::nullopt});
    refresh();
}

void MacGoalRow::setInputs(const Inputs& inputs)
{
    m_in = inputs;
    m_burst->setKey(MacTileBurstKey {macGoalBurstId(m_in.item.id), std::nullopt});
    refresh();
}

void MacGoalRow::refresh()
{
    const Calendar calendar = Calendar::current();
    const Goal& item = m_in.item;
    const MacDayCountTileRule::Face face = MacDayCountTileRule::face(item, m_in.today, calendar);
    m_tile->setFace(face);
    m_tile->setCompleted(item.isCompleted);
    m_tile->setPop(m_in.celebrations);
    m_title->setText(item.title);
    m_date->setText(item.isCompleted ? item.completedAgoLabel(m_in.today, calendar)
                                     : item.shortDateLabel(m_in.today, calendar));
    m_date->setFixedWidth(int(std::ceil(m_date->naturalWidth())) + 1);
    m_tileButton->setToolTip(m_in.completeTitle);
    m_tileButton->setAccessibleName(macCompletionToggleTexts(item.title, item.isCompleted).label);
    // The tile's words ("Completed December 17, 2026", "12 days left") are its value and, for
    // readers that speak no value of a button, its description too.
    MacAccessibleDescription tile =
        MacAccessibleDescription::of(QAccessible::Button, MacDayCountTileRule::accessibilityValue(face, item));
    tile.description = tile.value;
    macSetAccessible(m_tileButton, tile);
    MacRowState state = m_surface->state();
    state.isSelected = m_in.isSelected;
    state.isKeyFocused = m_in.isKeyFocused;
    m_surface->setState(state);
    setAccessibleName(item.title);
    MacAccessibleDescription d =
        MacAccessibleDescription::of(QAccessible::Button, GoalWords::rowAccessibilityValue(item, m_in.today, calendar));
    d.selected = m_in.isSelected;
    macSetAccessible(this, d);
}

void MacGoalRow::takeDateRequest(std::optional<Uuid>& request)
{
    if (!request || *request != m_in.item.id)
        return;
    request.reset();
    const Goal item = m_in.item;
    m_popover = macShowGoalDatePopover(m_date, MacGoalDatePopover::inputs(item, m_in.today, [this](Date day) {
        if (m_cb.onRedate)
            m_cb.onRedate(day);
    }));
}

void MacGoalRow::takeWhenRequest(std::optional<Uuid>& request)
{
    if (!request || *request != m_in.item.id)
        return;
    request.reset();
    m_popover = macShowGoalDatePopover(m_tileButton, MacGoalWhenPopover::inputs(m_in.item, m_in.today, [this](Date day) {
        if (m_cb.onCompleteOn)
            m_cb.onCompleteOn(day);
    }));
}

void MacGoalRow::click(QMouseEvent* event)
{
    macRouteRowClick(
        macClassifyRowClick(event),
        [this](MacRowClick kind) {
            if (m_cb.onSelect)
                m_cb.onSelect(kind);
            if (kind == MacRowClick::plain && m_cb.onOpen)
                m_cb.onOpen();
        },
        [this] {
            if (m_cb.onOpenEditor)
                m_cb.onOpenEditor();
        });
}

void MacGoalRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        click(event);
    QWidget::mousePressEvent(event);
}

void MacGoalRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        click(event);
}

bool MacGoalRow::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        MacRowState state = m_surface->state();
        state.hovering = event->type() == QEvent::HoverEnter;
        m_surface->setState(state);
    }
    return QWidget::event(event);
}

} // namespace tev
