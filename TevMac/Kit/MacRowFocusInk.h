#pragma once

#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QList>

namespace tev {

// Colour arithmetic that keeps a key-focused row legible on every paper and gradient. All of
// it works on sRGB-encoded components (Display P3 colours are converted first).

// WCAG 2 relative luminance; components outside 0...1 are clamped.
double macRelativeLuminance(const ThemeRGBA& color);
double macContrastRatio(double luminance1, double luminance2);

// `over` mixed over `base` at `weight`: sRGB, alpha 1.
ThemeRGBA macMix(const ThemeRGBA& over, const ThemeRGBA& base, double weight);

// The colours a list row may lie on: the gradient's stops, else the base colour; on a paper
// panel each is tinted 6 % (9.6 % with increased contrast) toward white on dark, else toward
// the accent.
QList<ThemeRGBA> macRowBackdrops(const AppTheme& theme, ColorScheme colorScheme, bool onPanel, bool increasedContrast);

// The opacity of the ink veil over a key-focused selected row for one backdrop:
// 0.10 ... 0.20 (0.32 with increased contrast).
double macSelectionVeilOpacity(const ThemeRGBA& backdrop, const ThemeRGBA& ink, const ThemeRGBA& accent,
                               bool increasedContrast);

// `tint` mixed into `base` at `weight`, then lifted 14 % toward white; keeps the base's alpha.
ThemeRGBA macPaperTone(const ThemeRGBA& base, const ThemeRGBA& tint, double weight);

} // namespace tev
