#pragma once

#include "TevMac/RichText/AttributedLine.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QColor>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <memory>
#include <optional>

namespace tev {

// Whether a code block opens (first) and closes (last) a run of adjacent code blocks;
// adjacent code blocks draw as one box.
struct CodeRunEdges {
    bool isFirst = true;
    bool isLast = true;
    bool operator==(const CodeRunEdges&) const = default;
};
CodeRunEdges codeBlockRunEdges(int index, const QList<Block>& blocks);

// Hexcone HSB to RGB; the alpha passes through. Hue 1 reads as hue 0.
std::array<double, 4> rgbComponents(double hue, double saturation, double brightness, double alpha);

// One paragraph of rendered text and the attributes of the separator in front of it
// (the QTextBlock's char format, which Qt also uses for typing into an empty line).
struct RenderedParagraph {
    AttributedLine line;
    QTextCharFormat separatorFormat;
};

// Rendered blocks: each paragraph but one of block 0 is preceded by a separator, which in
// a QTextDocument is a block boundary.
struct RenderedText {
    bool startsWithSeparator = false;
    QList<RenderedParagraph> paragraphs;

    // The text with "\n" for each separator.
    QString plainText() const;
    // UTF-16 length, separators counted as one.
    int length() const;
    // Writes the text at the cursor. Without a leading separator the first paragraph joins
    // the cursor's line and gives it its paragraph style.
    void insert(QTextCursor& cursor) const;
};

// A range of the shown text (document positions, UTF-16) and the text that replaces it.
struct RenderSplice {
    int location = 0;
    int length = 0;
    RenderedText replacement;

    // Applies the splice to the text it was computed for, as one undo step.
    void apply(QTextDocument& text) const;
};

// Blocks turned into the editor's attributed text (see EditorAttributes.h for how that text
// is held in a QTextDocument). Fonts and line boxes are built once per key and kept for
// the process; everything else is built anew. Safe to call from any thread.
class RichTextDocumentRenderer {
public:
    enum Trait : quint32 { italicTrait = 1, boldTrait = 2 };

    // ---- Fonts, colours and paragraph styles
    // The style's text font (serif; title 28 bold, heading 22 bold, body 17 regular).
    static QFont font(TextStyle style);
    // The style's text font with the italic and bold traits set as asked.
    static QFont font(TextStyle style, quint32 traits);
    // Monospaced regular font at the style's code size (26, 20, 15).
    static QFont codeFont(TextStyle style);
    // The style's line box: fixed line height and paragraph spacing (cached).
    static QTextBlockFormat lineBoxStyle(TextStyle style);
    static void applyLineBox(QTextBlockFormat& format, TextStyle style);
    // Width of the gutter in which list marks and checkboxes are drawn (34).
    static double listGutter();

    // Plain text of a style: its font, the ink colour, the style's line box, `textStyle`.
    static QTextCharFormat baseAttributes(TextStyle style, const QColor& ink);
    static QTextBlockFormat paragraphStyle(const Block& block, bool isFirstBlock);
    // A divider followed by a block takes that block's style (not as the first block).
    static QTextBlockFormat paragraphStyle(int index, const QList<Block>& blocks);

    // The colour a highlight is drawn with on a paper: fixed hue, saturation by scheme,
    // brightness kept apart from the paper's.
    static QColor highlightColor(HighlightColor color, bool darkScheme, const QColor& paper);

    // ---- Rendering
    // All blocks; an empty document for no blocks or a lone empty paragraph.
    static std::unique_ptr<QTextDocument> render(const QList<Block>& blocks, const QColor& ink);
    // Blocks [from, to); needs at least `to` list numbers. Each block but block 0 gets its
    // leading separator.
    static RenderedText renderBlocks(const QList<Block>& blocks, const QList<int>& listNumbers, int from, int to,
                                     const QColor& ink);
    // One block's paragraph, its paragraph style included, without any separator.
    static AttributedLine renderBlock(const Block& block, int index, bool isCodeFirst, bool isCodeLast, int listNumber,
                                      const QColor& ink);
    // The block's spans with their attributes; no paragraph style.
    static AttributedLine inlineText(const Block& block, const QColor& ink);
    static QTextCharFormat spanAttributes(const InlineSpan& span, TextStyle style, const QColor& ink);

    // Ordinals of numbered items (1 for every other block) for the first `upTo` blocks,
    // counted per indent level in one pass.
    static QList<int> listNumbers(const QList<Block>& blocks, int upTo);
    static int listNumber(int index, const QList<Block>& blocks);
    static QString listMarkerText(qint64 ordinal, qint64 indent);
    // The list keys of a bulleted or numbered block (empty for other types).
    static QTextCharFormat listAttributes(const Block& block, int number);
    // UTF-16 length of the placeholder that opens a line of the type.
    static int prefixLength(BlockType type);

    static AttributedLine checkboxPrefix(const Block& block, int index);
    static AttributedLine listPrefix(const Block& block, int index);
    static AttributedLine codeText(const Block& block, int index, const QColor& ink);
    static AttributedLine dividerText(const Block& block, int index);

    // ---- Partial re-rendering
    struct ChangedRange {
        int oldFrom = 0, oldTo = 0; // [oldFrom, oldTo) in the old blocks
        int newFrom = 0, newTo = 0; // [newFrom, newTo) in the new blocks
        bool operator==(const ChangedRange&) const = default;
    };
    static std::optional<ChangedRange> changedBlockRange(const QList<Block>& oldBlocks, const QList<Block>& newBlocks);
    // The splice that turns `shown` (rendered from `oldBlocks`) into the text of `newBlocks`.
    static std::optional<RenderSplice> patch(const QTextDocument& shown, const QList<Block>& oldBlocks,
                                             const QList<Block>& newBlocks, const QColor& ink);
    // Re-renders blocks lower...upper (closed) and one neighbour on each side.
    static std::optional<RenderSplice> rerender(const QTextDocument& shown, const QList<Block>& blocks, int lower, int upper,
                                                const QColor& ink);
    // Blocks whose list number or code-box edges differ from when `reference` was rendered.
    static std::optional<std::pair<int, int>> changedListOrCodeRange(const QList<Block>& reference,
                                                                     const QList<Block>& current);
    // [lower, upper) of the new blocks to re-render for a change at [start, end).
    static std::pair<int, int> spliceBounds(int start, int end, const QList<int>& oldNumbers, const QList<int>& newNumbers);
    // Lines [fromLine, toLine) of a text with `lineCount` lines separated by `separator`:
    // from the separator before the first line to the end of the last (location, length).
    static std::optional<std::pair<int, int>> characterRange(QStringView text, int lineCount, int fromLine, int toLine,
                                                             QChar separator = QLatin1Char('\n'));
    // The same on a QTextDocument, whose lines are its blocks.
    static std::optional<std::pair<int, int>> characterRange(const QTextDocument& text, int lineCount, int fromLine,
                                                             int toLine);
    static QList<int> lineStarts(QStringView text, QChar separator = QLatin1Char('\n'));
};

} // namespace tev
