#pragma once

#include "TevMac/Theme/AppTheme.h"

#include <QRectF>

class QPainter;

namespace tev {

// Marks and colours the editor's text views share with the editor engine: the checkbox of
// a checklist item and the fill of inline code chips.
class MacNoteCanvasMarks {
public:
    // The accessibility display settings the checkbox border follows.
    struct ContrastEdge {
        bool showBorders = false;
        bool increasedContrast = false;
        bool operator==(const ContrastEdge&) const = default;
    };
    // One value for the process, published by the views that host note text.
    static ContrastEdge currentEdge();
    static void setCurrentEdge(ContrastEdge edge);

    // An 18-point box centred on `around`, whatever its size: filled with the state's
    // colour, ticked when checked, outlined when unchecked under a contrast setting.
    static void drawCheckbox(QPainter& painter, bool checked, const QRectF& around, ColorScheme appearance);

    // The first mix from accent toward brand that stands out enough from the surface.
    static ThemeRGBA uncheckedFill(const AppTheme& theme, ColorScheme scheme);
    static ThemeRGBA codeChipFill(const AppTheme& theme, ColorScheme scheme);
};

} // namespace tev
