#include "TevMac/Theme/PaperSpec.h"

#include "TevMac/Theme/ThemeLibraryIndex.h"

#include "TevMac/Theme/ThemeCatalogText.h"

#include <QCoreApplication>
#include <initializer_list>

namespace tev {

namespace {

struct PaperRow {
    const char* id;
    ThemeCatalogText name;
    SurfaceMode mode;
    double r, g, b;
};

constexpr SurfaceMode L = SurfaceMode::light;
constexpr SurfaceMode D = SurfaceMode::dark;

QList<PaperSpec> build(std::initializer_list<PaperRow> rows)
{
    QList<PaperSpec> list;
    list.reserve(qsizetype(rows.size()));
    for (const PaperRow& row : rows) {
        list.append(PaperSpec {
            QString::fromLatin1(row.id),
            QCoreApplication::translate("Theme", row.name.source, row.name.comment),
            row.mode,
            ThemeRGBA::p3(row.r, row.g, row.b),
        });
    }
    return list;
}

} // namespace

const QList<PaperSpec>& PaperSpec::soft()
{
    static const QList<PaperSpec> list = build({
        { "ivory", QT_TRANSLATE_NOOP3("Theme", "Ivory", "Paper name in the Settings paper picker"), L, 0.98, 0.96, 0.91 },
        { "linen", QT_TRANSLATE_NOOP3("Theme", "Linen", "Paper name in the Settings paper picker"), L, 0.96, 0.93, 0.87 },
        { "cotton", QT_TRANSLATE_NOOP3("Theme", "Cotton", "Paper name in the Settings paper picker"), L, 0.98, 0.98, 0.99 },
        { "fog", QT_TRANSLATE_NOOP3("Theme", "Fog", "Paper name in the Settings paper picker"), L, 0.92, 0.94, 0.95 },
        { "blush", QT_TRANSLATE_NOOP3("Theme", "Blush", "Paper name in the Settings paper picker"), L, 0.99, 0.94, 0.93 },
        { "sage", QT_TRANSLATE_NOOP3("Theme", "Sage", "Paper name in the Settings paper picker"), L, 0.91, 0.95, 0.89 },
        { "sky", QT_TRANSLATE_NOOP3("Theme", "Sky", "Paper name in the Settings paper picker"), L, 0.9, 0.95, 0.99 },
        { "buttercream", QT_TRANSLATE_NOOP3("Theme", "Buttercream", "Paper name in the Settings paper picker"), L, 0.99, 0.97, 0.87 },
    });
    return list;
}

const QList<PaperSpec>& PaperSpec::pastel()
{
    static const QList<PaperSpec> list = build({
        { "rose", QT_TRANSLATE_NOOP3("Theme", "Rose", "Paper name in the Settings paper picker"), L, 0.99, 0.8, 0.83 },
        { "clay", QT_TRANSLATE_NOOP3("Theme", "Clay", "Paper name in the Settings paper picker"), L, 0.97, 0.8, 0.73 },
        { "apricot", QT_TRANSLATE_NOOP3("Theme", "Apricot", "Paper name in the Settings paper picker"), L, 0.99, 0.84, 0.72 },
        { "honey", QT_TRANSLATE_NOOP3("Theme", "Honey", "Paper name in the Settings paper picker"), L, 0.98, 0.91, 0.7 },
        { "eucalyptus", QT_TRANSLATE_NOOP3("Theme", "Eucalyptus", "Paper name in the Settings paper picker"), L, 0.8, 0.92, 0.81 },
        { "seafoam", QT_TRANSLATE_NOOP3("Theme", "Seafoam", "Paper name in the Settings paper picker"), L, 0.77, 0.93, 0.89 },
        { "cornflower", QT_TRANSLATE_NOOP3("Theme", "Cornflower", "Paper name in the Settings paper picker"), L, 0.79, 0.87, 1.0 },
        { "periwinkle", QT_TRANSLATE_NOOP3("Theme", "Periwinkle", "Paper name in the Settings paper picker"), L, 0.84, 0.83, 0.99 },
        { "lilac", QT_TRANSLATE_NOOP3("Theme", "Lilac", "Paper name in the Settings paper picker"), L, 0.92, 0.82, 0.96 },
        { "mauve", QT_TRANSLATE_NOOP3("Theme", "Mauve", "Paper name in the Settings paper picker"), L, 0.95, 0.79, 0.89 },
    });
    return list;
}

const QList<PaperSpec>& PaperSpec::rich()
{
    static const QList<PaperSpec> list = build({
        { "scarlet", QT_TRANSLATE_NOOP3("Theme", "Scarlet", "Paper name in the Settings paper picker"), D, 0.48, 0.12, 0.09 },
        { "garnet", QT_TRANSLATE_NOOP3("Theme", "Garnet", "Paper name in the Settings paper picker"), D, 0.43, 0.1, 0.13 },
        { "ruby", QT_TRANSLATE_NOOP3("Theme", "Ruby", "Paper name in the Settings paper picker"), D, 0.45, 0.09, 0.22 },
        { "magenta", QT_TRANSLATE_NOOP3("Theme", "Magenta", "Paper name in the Settings paper picker"), D, 0.43, 0.09, 0.3 },
        { "fuchsia", QT_TRANSLATE_NOOP3("Theme", "Fuchsia", "Paper name in the Settings paper picker"), D, 0.39, 0.09, 0.35 },
        { "orchid", QT_TRANSLATE_NOOP3("Theme", "Orchid", "Paper name in the Settings paper picker"), D, 0.35, 0.1, 0.39 },
        { "amethyst", QT_TRANSLATE_NOOP3("Theme", "Amethyst", "Paper name in the Settings paper picker"), D, 0.27, 0.1, 0.47 },
        { "indigo", QT_TRANSLATE_NOOP3("Theme", "Indigo", "Paper name in the Settings paper picker"), D, 0.17, 0.13, 0.51 },
        { "cobalt", QT_TRANSLATE_NOOP3("Theme", "Cobalt", "Paper name in the Settings paper picker"), D, 0.08, 0.2, 0.52 },
        { "sapphire", QT_TRANSLATE_NOOP3("Theme", "Sapphire", "Paper name in the Settings paper picker"), D, 0.07, 0.26, 0.48 },
        { "teal", QT_TRANSLATE_NOOP3("Theme", "Teal", "Paper name in the Settings paper picker"), D, 0.06, 0.29, 0.38 },
        { "emerald", QT_TRANSLATE_NOOP3("Theme", "Emerald", "Paper name in the Settings paper picker"), D, 0.1, 0.31, 0.19 },
    });
    return list;
}

const QList<PaperSpec>& PaperSpec::deep()
{
    static const QList<PaperSpec> list = build({
        { "espresso", QT_TRANSLATE_NOOP3("Theme", "Espresso", "Paper name in the Settings paper picker"), D, 0.13, 0.1, 0.08 },
        { "midnight", QT_TRANSLATE_NOOP3("Theme", "Midnight", "Paper name in the Settings paper picker"), D, 0.06, 0.08, 0.15 },
        { "ink", QT_TRANSLATE_NOOP3("Theme", "Ink", "Paper name in the Settings paper picker"), D, 0.12, 0.14, 0.28 },
        { "wine", QT_TRANSLATE_NOOP3("Theme", "Wine", "Paper name in the Settings paper picker"), D, 0.17, 0.07, 0.1 },
        { "forest", QT_TRANSLATE_NOOP3("Theme", "Forest", "Paper name in the Settings paper picker"), D, 0.05, 0.13, 0.1 },
        { "plum", QT_TRANSLATE_NOOP3("Theme", "Plum", "Paper name in the Settings paper picker"), D, 0.13, 0.08, 0.16 },
        { "slate", QT_TRANSLATE_NOOP3("Theme", "Slate", "Paper name in the Settings paper picker"), D, 0.13, 0.13, 0.15 },
    });
    return list;
}

const QList<PaperSpec>& PaperSpec::all()
{
    static const QList<PaperSpec> list = soft() + pastel() + rich() + deep();
    return list;
}

const PaperSpec* PaperSpec::byId(const QString& id)
{
    static const QHash<QString, const PaperSpec*> index = makeUniqueIndex(all());
    return index.value(id, nullptr);
}

const PaperSpec& PaperSpec::ivory()
{
    return soft().front();
}

} // namespace tev
