#include "TevMac/Habits/MacHabitLibraryRow.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

MacHabitLibraryRow::MacHabitLibraryRow(const QString& title, std::optional<QString> trailing, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_title = new MacTextView(title, content);
    m_title->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    m_title->setInk(macReadInk());
    m_title->setLineSpacing(3);
    m_title->setWraps(true);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_title->setMinimumHeight(int(minimumTitleHeight));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy titlePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titlePolicy.setHeightForWidth(true);
    m_title->setSizePolicy(titlePolicy);
    m_trailing = new MacTextView(QString(), content);
    m_trailing->setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 13, TevFontMemo::Weight::regular));
    m_trailing->setInk(macMetaInk());
    m_trailing->setWraps(false);
    m_trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1);
    row->addSpacing(12);
    row->addWidget(m_trailing, 0, Qt::AlignTop);
    m_surface = new MacRowSurface(content, 7, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_surface);
    setTrailing(std::move(trailing));
    refresh();
}

void MacHabitLibraryRow::setTitle(const QString& title)
{
    m_title->setText(title);
    refresh();
}

void MacHabitLibraryRow::setTrailing(std::optional<QString> trailing)
{
    m_trailing->setText(trailing.value_or(QString()));
    m_trailing->setVisible(trailing.has_value());
    // Without a caption the title has the row to itself.
    if (auto* row = static_cast<QHBoxLayout*>(m_trailing->parentWidget()->layout()))
        if (QLayoutItem* gap = row->itemAt(1))
            if (QSpacerItem* spacer = gap->spacerItem())
                spacer->changeSize(trailing ? 12 : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    alignCaption();
    refresh();
}

void MacHabitLibraryRow::setSelected(bool selected)
{
    if (m_state.isSelected == selected)
        return;
    m_state.isSelected = selected;
    refresh();
}

void MacHabitLibraryRow::setKeyFocused(bool focused)
{
    if (m_state.isKeyFocused == focused)
        return;
    m_state.isKeyFocused = focused;
    refresh();
}

void MacHabitLibraryRow::refresh()
{
    m_surface->setState(m_state);
    // One element holding its texts; selected exactly while the row is.
    auto description = MacAccessibleDescription::of(QAccessible::ListItem);
    description.selected = m_state.isSelected;
    macSetAccessible(this, description);
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_trailing->isHidden() ? QString() : m_trailing->text());
}

void MacHabitLibraryRow::alignCaption()
{
    // The caption's middle on the middle of the title's first line (or of its 32-point frame
    // for a one-line title, which is centred in it).
    const QFontMetricsF title(m_title->textFont());
    const double titleHeight = std::max(minimumTitleHeight, double(m_title->heightForWidth(std::max(1, m_title->width()))));
    const bool oneLine = m_title->lineCountAt(std::max(1, m_title->width())) <= 1;
    const double firstLineMiddle = oneLine ? titleHeight / 2 : title.height() / 2;
    const double captionHalf = QFontMetricsF(m_trailing->textFont()).height() / 2.0;
    m_trailing->setVerticalInsets(std::max(0.0, std::round(firstLineMiddle - captionHalf)), 0);
}

void MacHabitLibraryRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    alignCaption();
}

void MacHabitLibraryRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt counts no clicks: presses within the double-click interval do.
    MacRowClickKind click = macClassifyRowClick(event);
    click.clickCount = m_clicks.count(*event);
    macRouteRowClick(
        click,
        [this](MacRowClick kind) {
            if (onSelect)
                onSelect(kind);
            if (kind == MacRowClick::plain && onOpen)
                onOpen();
        },
        [] {});
    event->accept();
}

void MacHabitLibraryRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click came as a press and was counted there.
    event->accept();
}

void MacHabitLibraryRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_state.hovering = true;
    refresh();
}

void MacHabitLibraryRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_state.hovering = false;
    refresh();
}

} // namespace tev
