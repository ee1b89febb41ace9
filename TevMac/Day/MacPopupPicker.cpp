#include "TevMac/Day/MacPopupPicker.h"

#include <QVBoxLayout>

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

void MacPopupPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (auto closed = std::exchange(m_closed, nullptr))
        closed();
}

} // namespace tev
