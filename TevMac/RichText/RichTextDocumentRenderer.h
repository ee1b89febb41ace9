#pragma once

#include "TevMac/RichText/AttributedLine.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <memory>

namespace tev {

// Blocks turned into the editor's attributed text (see EditorAttributes.h for how that text
// is held in a QTextDocument). Fonts are built once per style and kept for the process.
//
// So far only `paragraph` blocks are rendered in full; the other block types are written
// as their inline text, without their placeholder markers.
class RichTextDocumentRenderer {
public:
    enum Trait : quint32 { italicTrait = 1, boldTrait = 2 };

    // The style's text font (serif; title 28 bold, heading 22 bold, body 17 regular).
    static QFont font(TextStyle style);
    // The style's text font with the italic and bold traits set as asked.
    static QFont font(TextStyle style, quint32 traits);
    // Monospaced regular font at the style's code size (26, 20, 15).
    static QFont codeFont(TextStyle style);

    // Plain text of a style: its font, the ink colour, the style's line box, `textStyle`.
    static QTextCharFormat baseAttributes(TextStyle style, const QColor& ink);
    static QTextBlockFormat lineBoxStyle(TextStyle style);
    static QTextBlockFormat paragraphStyle(const Block& block, bool isFirstBlock);

    static QTextCharFormat spanAttributes(const InlineSpan& span, TextStyle style, const QColor& ink);
    // The block's spans with their attributes; no paragraph style.
    static AttributedLine inlineText(const Block& block, const QColor& ink);
    static AttributedLine renderBlock(const Block& block, int index, const QColor& ink);
    // One QTextDocument block per document block; an empty document for no blocks or a
    // lone empty paragraph.
    static std::unique_ptr<QTextDocument> render(const QList<Block>& blocks, const QColor& ink);
};

} // namespace tev
