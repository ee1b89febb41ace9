#include "TevMac/Editor/EditorColors.h"

#include "TevMac/Theme/ThemeNSColors.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

namespace tev {

QColor EditorColors::ink(ColorScheme appearance)
{
    return ThemeNSColors::ink(appearance).toQColor();
}

QColor EditorColors::highlightBackground(HighlightColor color, ColorScheme appearance)
{
    const AppTheme theme = ThemeNSColors::currentTheme();
    const ColorScheme scheme = theme.effectiveScheme(appearance);
    const QColor surface = theme.surfaceColor(scheme).toQColor();
    return RichTextDocumentRenderer::highlightColor(color, scheme == ColorScheme::dark, surface);
}

} // namespace tev
