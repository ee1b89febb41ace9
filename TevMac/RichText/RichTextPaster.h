#pragma once

#include "TevMac/RichText/AttributedLine.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QTextDocument>

namespace tev {

// Attributed text from outside the editor (rich text read into a QTextDocument) turned
// into note blocks, and the helpers shared with the HTML and Markdown importers.
class RichTextPaster {
public:
    // Always a document with at least one block; new ids, schema version 1.
    static RichTextDocument blocks(const QTextDocument& attributedText);

    // The check state and UTF-16 length (marker, optional variation selector, separator)
    // of a leading check-box marker; "[ ]", "[x]", "✓" and the like only in list items.
    static std::optional<std::pair<bool, int>> checkboxPrefix(const QString& text, bool inListItem);
    static bool isCodeOnlyParagraph(const Block& block);
    // Runs of two or more code-only paragraphs (empty blocks between allowed) become code lines.
    static QList<Block> mergeCodeRuns(const QList<Block>& blocks, const QList<std::optional<bool>>& codeFlags);

    static Block block(const AttributedLine& line, std::optional<double> bodySize);
    static std::optional<double> dominantFontSize(const QTextDocument& text);
    static int indentLevel(double headIndent, double step);
    static std::optional<InlineSpan> span(const QString& runText, const QTextCharFormat& attributes);

    // The pasted blocks as text to insert within the receiving line, when they are one
    // non-empty body paragraph: rendered in the line's style, without paragraph style,
    // block id or block index. Nothing otherwise.
    static std::optional<AttributedLine> inlineText(const QList<Block>& blocks, TextStyle receivingStyle, const QColor& ink);

    // Editor attributes for an inserted line and for the hidden marker that opens a new
    // line of a type (the ink is the theme's accent colour, passed by the caller).
    static QTextCharFormat lineAttributes(BlockType type, const QFont& font, const QColor& ink, std::optional<QUuid> blockId,
                                          const QFont& codeFont);
    static QTextCharFormat markerAttributes(BlockType type, const QUuid& blockId, const QFont& font, const QColor& ink,
                                            const QFont& codeFont);
    // Web addresses, e-mail addresses found in `text`, as (start, length, url) with an
    // accepted scheme; a match must start the text (when allowed) or follow white space.
    struct LinkMatch {
        int start = 0;
        int length = 0;
        Url url;
    };
    static QList<LinkMatch> detectLinks(const QString& text, bool linkMayStartAtBeginning);
    // Adds a link and a single underline over each detected link of a line's runs.
    static AttributedLine autolinked(const AttributedLine& line, bool linkMayStartAtBeginning);
};

} // namespace tev
