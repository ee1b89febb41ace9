#pragma once

#include "TevMac/Theme/ColorScheme.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QColor>

namespace tev {

// The theme colours of the editor's text, resolved for an appearance when drawn.
namespace EditorColors {

// The ink of the theme in effect (its own fixed ink, else the default for the appearance).
QColor ink(ColorScheme appearance);
// The colour a highlight is drawn with under the theme in effect: the scheme it forces
// (else the appearance's) and its surface for that scheme.
QColor highlightBackground(HighlightColor color, ColorScheme appearance);

} // namespace EditorColors

} // namespace tev
