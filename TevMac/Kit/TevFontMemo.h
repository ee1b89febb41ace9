#pragma once

#include <QFont>

namespace tev {

// The fonts the kit draws with, made once per size, weight and design. Sizes are in the
// kit's points (device-independent pixels), whatever the screen's dots per inch.
// Safe from any thread.
class TevFontMemo {
public:
    enum class Weight { regular, medium, semibold, bold };
    enum class Design { system, serif, monospaced, monospacedDigits };

    static QFont font(Design design, double size, Weight weight, bool italic = false);
    static QFont system(double size, Weight weight) { return font(Design::system, size, weight); }
    static QFont serif(double size, Weight weight) { return font(Design::serif, size, weight); }
    static QFont mono(double size, Weight weight) { return font(Design::monospaced, size, weight); }

    // The default line height of a font as a text layout reports it: ascent + descent + leading.
    static double lineHeight(const QFont& font);
    static double ascender(const QFont& font);
    // Negative, as the platform fonts report it.
    static double descender(const QFont& font);
    static double capHeight(const QFont& font);
    // `font` at a lower point size until `text` fits `width`, down to `minimumScale` of its size.
    static QFont shrunkToFit(QFont font, const QString& text, double width, double minimumScale);
};

} // namespace tev
