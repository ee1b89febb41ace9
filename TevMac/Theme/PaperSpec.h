#pragma once

#include "TevMac/Theme/SurfaceMode.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QList>
#include <QString>

namespace tev {

// One solid paper of the built-in library.
struct PaperSpec {
    QString id;
    QString name;
    SurfaceMode mode = SurfaceMode::light;
    ThemeRGBA base;

    bool operator==(const PaperSpec&) const = default;

    // The built-in lists, built once per process (names in the locale current then).
    static const QList<PaperSpec>& soft();
    static const QList<PaperSpec>& pastel();
    static const QList<PaperSpec>& rich();
    static const QList<PaperSpec>& deep();
    // soft, pastel, rich, deep.
    static const QList<PaperSpec>& all();
    // Exact, case-sensitive lookup; null when the id is not in the library.
    static const PaperSpec* byId(const QString& id);
    // The library's fallback surface for ids it does not know.
    static const PaperSpec& ivory();
};

} // namespace tev
