#include "MacPageCarouselTravel.h"

#include <QElapsedTimer>

#include <algorithm>

namespace tev {

MacPageCarouselTravel::MacPageCarouselTravel(QObject* parent) : QObject(parent) {}

void MacPageCarouselTravel::setPoints(double points)
{
    if (points == m_points)
        return;
    m_points = points;
    emit pointsChanged(points);
}

double MacPageCarouselTravel::now() const
{
    if (clock)
        return clock();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

void MacPageCarouselTravel::noteDrawn(double points)
{
    if (drawn && drawn->points == points)
        return;
    drawnBefore = drawn;
    drawn = Sample{points, now()};
}

std::optional<double> MacPageCarouselTravel::estimate(double at) const
{
    if (!drawn)
        return std::nullopt;
    const double dt = at - drawn->at;
    if (dt < 0 || dt > 0.1)
        return std::nullopt;
    if (!drawnBefore || drawn->at <= drawnBefore->at || drawn->at - drawnBefore->at > 0.1)
        return drawn->points;
    const double v = (drawn->points - drawnBefore->points) / (drawn->at - drawnBefore->at);
    const double x = drawn->points + v * dt;
    return std::clamp(x, std::min(drawn->points, m_points), std::max(drawn->points, m_points));
}

} // namespace tev
