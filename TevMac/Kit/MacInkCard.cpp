#include "TevMac/Kit/MacInkCard.h"

#include "TevMac/Kit/MacSurfaces.h"

#include <QVBoxLayout>

namespace tev {

MacInkGroup* macInkCard(QWidget* content, QWidget* parent)
{
    auto* plate = new MacInkGroup(14, 8, 18, true, parent);
    plate->contentLayout()->addWidget(content);
    return plate;
}

} // namespace tev
