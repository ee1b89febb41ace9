#include "TevMac/Habits/MacQuitHabitListCard.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacQuitHabitCardFace.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QMouseEvent>
#include <QPainter>

namespace tev {

namespace {
constexpr int cardSide = 14;
constexpr int cardPadding = 14;
constexpr double cardRadius = 14;
} // namespace

MacQuitHabitListCard::MacQuitHabitListCard(Inputs inputs, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_cb(std::move(callbacks)), m_face(new MacQuitHabitCardFace(this))
{
    TevOnInkKey::set(this, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(this, cardRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    refresh();
}

void MacQuitHabitListCard::setInputs(const Inputs& inputs)
{
    // The 30-second tick changes only `now`: the card's size stays unless its name changed.
    const bool reshaped = inputs.habit.title != m_in.habit.title;
    m_in = inputs;
    refresh();
    if (reshaped)
        updateGeometry();
}

void MacQuitHabitListCard::refresh()
{
    m_face->setValues(m_in.habit.title, MacQuitFigures::cardCount(m_in.habit, m_in.now, Calendar::current()));
    m_face->setGeometry(cardSide, cardPadding, std::max(1, width() - 2 * cardSide), m_face->heightForWidth(std::max(1, width() - 2 * cardSide)));
    const QString spoken = m_face->spokenText();
    if (spoken != accessibleName())
        setAccessibleName(spoken);
    if (!m_described || m_describedSelected != m_in.isSelected) {
        MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Button);
        d.selected = m_in.isSelected;
        macSetAccessible(this, d);
        m_described = true;
        m_describedSelected = m_in.isSelected;
    }
    update();
}

int MacQuitHabitListCard::heightForWidth(int width) const
{
    return m_face->heightForWidth(std::max(1, width - 2 * cardSide)) + 2 * cardPadding;
}

QSize MacQuitHabitListCard::sizeHint() const
{
    return QSize(280, heightForWidth(280));
}

void MacQuitHabitListCard::resizeEvent(QResizeEvent*)
{
    const int inner = std::max(1, width() - 2 * cardSide);
    m_face->setGeometry(cardSide, cardPadding, inner, m_face->heightForWidth(inner));
}

void MacQuitHabitListCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF surface(rect());
    macPaintInkSurface(p, this, surface, cardRadius, false);
    MacRowState state;
    state.hovering = m_hovering;
    state.isSelected = m_in.isSelected;
    state.isKeyFocused = m_in.isKeyFocused;
    if (const double wash = macRowWashOpacity(state); wash > 0)
        p.fillPath(macRoundedRect(surface, cardRadius), macResolve(this, MacWashStyle {wash}));
    if (m_in.isKeyFocused && m_in.isSelected)
        macPaintKeyboardHalo(p, this, surface.adjusted(3, 3, -3, -3), cardRadius - 3);
}

void MacQuitHabitListCard::activate()
{
    if (m_cb.onSelect)
        m_cb.onSelect(MacRowClick::plain);
    if (m_cb.onOpen)
        m_cb.onOpen();
}

void MacQuitHabitListCard::click(QMouseEvent* event)
{
    macRouteRowClick(
        macClassifyRowClick(event),
        [this](MacRowClick kind) {
            if (m_cb.onSelect)
                m_cb.onSelect(kind);
            if (kind == MacRowClick::plain && m_cb.onOpen)
                m_cb.onOpen();
        },
        [] {});
}

void MacQuitHabitListCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    click(event);
}

void MacQuitHabitListCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        click(event);
}

void MacQuitHabitListCard::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void MacQuitHabitListCard::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

} // namespace tev
