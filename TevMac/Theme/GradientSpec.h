#pragma once

#include "TevMac/Theme/GradientFamily.h"
#include "TevMac/Theme/GradientKind.h"
#include "TevMac/Theme/SurfaceMode.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QList>
#include <QString>

namespace tev {

// One gradient of the built-in library. Stops are spread evenly from 0 to 1.
struct GradientSpec {
    QString id;
    QString name;
    GradientFamily family = GradientFamily::soft;
    SurfaceMode mode = SurfaceMode::light;
    GradientKind kind;
    QList<ThemeRGBA> stops;

    bool operator==(const GradientSpec&) const = default;

    // The position of each stop, evenly spaced from 0 to 1.
    QList<double> stopLocations() const;
    // The stops as drawable colours, in their own space, alpha as opacity.
    QList<ThemeRGBA> colors() const { return stops; }
    // The representative colour of the gradient.
    ThemeRGBA middleColor() const;

    static const QList<GradientSpec>& all();
    static const GradientSpec* byId(const QString& id);
    static QList<GradientSpec> inFamily(GradientFamily family);
};

} // namespace tev
