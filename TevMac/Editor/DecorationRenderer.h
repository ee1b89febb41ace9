#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <optional>

class QPainter;

namespace tev {

// Paints what lies behind the editor's text: code-block backgrounds, quote bars, divider
// rules, and the chips behind inline code and highlighted text. Reads only the editor
// keys of the text and its layout; keeps no state. The caller paints it before the text,
// in the same coordinates (y grows downwards). Main thread only.
class DecorationRenderer {
public:
    // What one paragraph contributes to block decorations.
    struct BackgroundDecoration {
        bool isBlockQuote = false;
        bool isCodeBlock = false;
        bool isCodeBlockFirst = true;
        bool isCodeBlockLast = true;
        bool isDivider = false;
        double firstLineHeadIndent = 16;
        double glyphHeight = 0; // measured for quotes and code only
        bool operator==(const BackgroundDecoration&) const = default;
    };

    // A stretch of highlighted text drawn in one colour (document positions).
    struct ChipRun {
        int location = 0;
        int length = 0;
        HighlightColor color = HighlightColor::yellow;
        double glyphHeight = 0;
        bool operator==(const ChipRun&) const = default;
    };

    // The look of the chips behind inline code.
    struct InlineCodeChip {
        QColor fill;
        double outsetX = 3;
        double outsetY = 1.5;
        double cornerRadius = 5;
    };

    enum Corner { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8 };

    // A text segment of one line: its frame and its baseline, both in document coordinates.
    struct Segment {
        QRectF frame;
        double baseline = 0;
    };

    // Quotes, code blocks, dividers or highlights (inline code alone does not count).
    static bool hasDecorations(const RichTextDocument& document);

    // `documentOrigin`: where the document's (0, 0) lies in the painter's coordinates.
    // `fallbackWidth`: the content width when the document has no text width.
    // `dirty`: the rectangle being repainted, in the painter's coordinates.
    static void drawDecorations(QPainter& painter, const QTextDocument& text,
                                const std::function<QColor(HighlightColor)>& highlightColor,
                                const std::optional<InlineCodeChip>& codeChip, const QColor& ink, QPointF documentOrigin,
                                double fallbackWidth, const QRectF& dirty);

    static BackgroundDecoration decoration(const QTextBlock& block);
    // The union of the block's line boxes, relative to its layout position, full width.
    static QRectF lineBounds(const QTextBlock& block);
    // Top of the first line's glyphs (rather than of a tall line box), relative to the layout.
    static double textTop(const QTextBlock& block, double glyphHeight);
    static QPainterPath roundedPath(const QRectF& rect, int corners, double radius);
    // Highlighted stretches of [start, end), split where the colour changes or text is
    // concealed for a drag.
    static QList<ChipRun> chipRuns(const QTextDocument& text, int start, int end);
    static QList<QRectF> highlightChips(const QList<QRectF>& frames, double glyphHeight);
    // Chips of a run wrapped over consecutive lines overlap by a point to read as one band.
    static QList<QRectF> joinWrappedChips(QList<QRectF> chips, const QList<QRectF>& raw);
    static QList<Segment> segments(const QTextDocument& text, int location, int length);
};

} // namespace tev
