#include "TevMac/Theme/GradientSpec.h"

#include "TevMac/Theme/ThemeLibraryIndex.h"

#include "TevMac/Theme/ThemeCatalogText.h"

#include <QCoreApplication>
#include <initializer_list>

namespace tev {

namespace {

struct GradientRow {
    const char* id;
    ThemeCatalogText name;
    GradientFamily family;
    SurfaceMode mode;
    GradientKind kind;
    std::initializer_list<ThemeRGBA> stops;
};

constexpr SurfaceMode gradientLight = SurfaceMode::light;
constexpr SurfaceMode gradientDark = SurfaceMode::dark;
constexpr GradientFamily Soft = GradientFamily::soft;
constexpr GradientFamily Vibrant = GradientFamily::vibrant;
constexpr GradientFamily Prism = GradientFamily::prism;
constexpr GradientFamily Moody = GradientFamily::moody;

constexpr ThemeRGBA c(double r, double g, double b) { return ThemeRGBA::p3(r, g, b); }

constexpr GradientKind topToBottom = GradientKind::linear(UnitPoint::top(), UnitPoint::bottom());
constexpr GradientKind diagonalDown = GradientKind::linear(UnitPoint::topLeading(), UnitPoint::bottomTrailing());
constexpr GradientKind diagonalUp = GradientKind::linear(UnitPoint::bottomLeading(), UnitPoint::topTrailing());

#define TEV_GRADIENT_NAME(text) QT_TRANSLATE_NOOP3("Theme", text, "Gradient name in the Settings paper picker")

QList<GradientSpec> buildGradients()
{
    const std::initializer_list<GradientRow> rows = {
        { "dawn", TEV_GRADIENT_NAME("Dawn"), Soft, gradientLight, topToBottom, { c(0.99, 0.96, 0.92), c(0.99, 0.92, 0.92) } },
        { "mist", TEV_GRADIENT_NAME("Mist"), Soft, gradientLight, topToBottom, { c(0.94, 0.96, 0.98), c(0.9, 0.92, 0.96) } },
        { "pearl", TEV_GRADIENT_NAME("Pearl"), Soft, gradientLight, GradientKind::radial(UnitPoint::top()),
            { c(0.99, 0.98, 0.97), c(0.97, 0.94, 0.95) } },
        { "sunrise", TEV_GRADIENT_NAME("Sunrise"), Vibrant, gradientLight, diagonalDown,
            { c(0.99, 0.88, 0.74), c(0.99, 0.8, 0.82), c(0.99, 0.9, 0.72) } },
        { "meadow", TEV_GRADIENT_NAME("Meadow"), Vibrant, gradientLight, diagonalDown, { c(0.83, 0.96, 0.86), c(0.78, 0.93, 0.93) } },
        { "coral", TEV_GRADIENT_NAME("Coral"), Vibrant, gradientLight, diagonalDown, { c(0.99, 0.84, 0.76), c(0.99, 0.86, 0.89) } },
        { "sunset", TEV_GRADIENT_NAME("Sunset"), Vibrant, gradientLight, diagonalDown,
            { c(0.98, 0.74, 0.52), c(0.97, 0.62, 0.62), c(0.99, 0.82, 0.56) } },
        { "bloom", TEV_GRADIENT_NAME("Bloom"), Vibrant, gradientLight, diagonalDown,
            { c(0.95, 0.74, 0.78), c(0.86, 0.76, 0.92), c(0.97, 0.84, 0.8) } },
        { "orchard", TEV_GRADIENT_NAME("Orchard"), Vibrant, gradientLight, diagonalDown,
            { c(0.72, 0.85, 0.68), c(0.66, 0.84, 0.8), c(0.86, 0.9, 0.66) } },
        { "guava", TEV_GRADIENT_NAME("Guava"), Vibrant, gradientLight, diagonalUp,
            { c(0.98, 0.7, 0.62), c(0.96, 0.74, 0.78), c(0.99, 0.82, 0.66) } },
        { "dusk", TEV_GRADIENT_NAME("Dusk"), Moody, gradientDark, diagonalDown, { c(0.16, 0.13, 0.3), c(0.22, 0.1, 0.24) } },
        { "aurora", TEV_GRADIENT_NAME("Aurora"), Moody, gradientDark, diagonalDown,
            { c(0.05, 0.18, 0.2), c(0.06, 0.1, 0.24), c(0.16, 0.09, 0.26) } },
        { "nightfall", TEV_GRADIENT_NAME("Nightfall"), Moody, gradientDark, topToBottom, { c(0.1, 0.12, 0.24), c(0.04, 0.05, 0.1) } },
        { "voltage", TEV_GRADIENT_NAME("Voltage"), Prism, gradientDark, diagonalDown,
            { c(0.08, 0.2, 0.52), c(0.17, 0.13, 0.51), c(0.28, 0.11, 0.48) } },
        { "nebula", TEV_GRADIENT_NAME("Nebula"), Prism, gradientDark, GradientKind::radial(UnitPoint::center()),
            { c(0.27, 0.1, 0.47), c(0.43, 0.09, 0.3), c(0.16, 0.12, 0.5) } },
        { "ember", TEV_GRADIENT_NAME("Ember"), Prism, gradientDark, topToBottom,
            { c(0.47, 0.11, 0.24), c(0.39, 0.08, 0.11), c(0.11, 0.06, 0.14) } },
        { "reef", TEV_GRADIENT_NAME("Reef"), Prism, gradientDark, diagonalUp,
            { c(0.1, 0.31, 0.18), c(0.06, 0.29, 0.38), c(0.07, 0.26, 0.48) } },
    };
    QList<GradientSpec> list;
    list.reserve(qsizetype(rows.size()));
    for (const GradientRow& row : rows) {
        list.append(GradientSpec {
            QString::fromLatin1(row.id),
            QCoreApplication::translate("Theme", row.name.source, row.name.comment),
            row.family,
            row.mode,
            row.kind,
            QList<ThemeRGBA>(row.stops),
        });
    }
    return list;
}

#undef TEV_GRADIENT_NAME

} // namespace

QList<double> GradientSpec::stopLocations() const
{
    QList<double> locations;
    const qsizetype n = stops.size();
    locations.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        locations.append(n == 1 ? 0.0 : double(i) / double(n - 1));
    return locations;
}

ThemeRGBA GradientSpec::middleColor() const
{
    const qsizetype n = stops.size();
    if (n == 0)
        return ThemeRGBA::p3(1, 1, 1, 1);
    if (n % 2 == 1)
        return stops[n / 2];
    const ThemeRGBA lo = stops[n / 2 - 1].convertedToSRGB();
    const ThemeRGBA hi = stops[n / 2].convertedToSRGB();
    return ThemeRGBA::srgb((lo.r + hi.r) / 2, (lo.g + hi.g) / 2, (lo.b + hi.b) / 2, 1.0);
}

const QList<GradientSpec>& GradientSpec::all()
{
    static const QList<GradientSpec> list = buildGradients();
    return list;
}

const GradientSpec* GradientSpec::byId(const QString& id)
{
    static const QHash<QString, const GradientSpec*> index = makeUniqueIndex(all());
    return index.value(id, nullptr);
}

QList<GradientSpec> GradientSpec::inFamily(GradientFamily family)
{
    QList<GradientSpec> result;
    for (const GradientSpec& gradientSpec : all()) {
        if (gradientSpec.family == family)
            result.append(gradientSpec);
    }
    return result;
}

} // namespace tev
