#include "TevMac/Day/MacPopupPicker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tev {

MacPopupPicker::MacPopupPicker(QWidget* content, std::function<void()> closed, QWidget* parent, int margin)
    : QWidget(parent, Qt::Popup)
    , m_closed(std::move(closed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
}

QPoint MacPopupPicker::fittedPosition(QPoint wanted, QSize size, const QRect& anchor, const QRect& room)
{
    constexpr int gap = 4;
    QPoint at = wanted;
    if (anchor.isValid()) {
        if (wanted.x() > anchor.right() && at.x() + size.width() > room.right() + 1
            && anchor.left() - gap - size.width() >= room.left())
            at.setX(anchor.left() - gap - size.width());
        if (wanted.y() > anchor.bottom() - 1 && at.y() + size.height() > room.bottom() + 1
            && anchor.top() - size.height() >= room.top())
            at.setY(anchor.top() - size.height());
    }
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return at;
}

void MacPopupPicker::showFitted(QPoint wanted, const QRect& anchor)
{
    adjustSize();
    QPoint at = wanted;
    if (QScreen* screen = QGuiApplication::screenAt(anchor.isValid() ? anchor.center() : wanted))
        at = fittedPosition(wanted, size(), anchor, screen->availableGeometry());
    move(at);
    show();
}

void MacPopupPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (auto closed = std::exchange(m_closed, nullptr))
        closed();
}

} // namespace tev
