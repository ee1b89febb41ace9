#include "TevMac/Day/MacScrollEdges.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>

namespace tev {

MacScrollEdges macScrollEdges(double contentSize, double containerSize, double position)
{
    if (contentSize <= containerSize + 0.5)
        return MacScrollEdges::fits;
    if (position <= 0.5)
        return MacScrollEdges::atStart;
    if (position >= contentSize - containerSize - 0.5)
        return MacScrollEdges::atEnd;
    return MacScrollEdges::between;
}

double macRowFirstLineCenterOffset()
{
    static const double offset = [] {
        QFont font(QStringLiteral("serif"));
        font.setPointSizeF(14);
        font.setWeight(QFont::Medium);
        const QFontMetricsF metrics(font);
        return (metrics.ascent() + std::abs(metrics.descent()) + metrics.leading()) / 2;
    }();
    return offset;
}

} // namespace tev
