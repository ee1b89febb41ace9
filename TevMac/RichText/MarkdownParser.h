#pragma once

#include "TevMac/RichText/RichTextDocument.h"

namespace tev {

// Plain text written in Markdown (a line-oriented subset plus the conventions of
// plain-text notes) turned into note blocks. Every block gets a new id.
class MarkdownParser {
public:
    // Never empty. With `acceptsBulletGlyphs` every line's text stays literal.
    static QList<Block> parse(const QString& text, bool acceptsBulletGlyphs);
    static bool looksLikeMarkdown(const QString& text, bool acceptsBulletGlyphs);
    // Whether a parse yielded anything beyond plain body paragraphs.
    static bool hasStructure(const QList<Block>& blocks);
    // The spans of one line's text by the inline rule (marks, links, <u> and <mark>).
    static QList<InlineSpan> inlineSpans(const QString& text);
    // "^(-{3,}|\*{3,}|_{3,})$", shared with the paste import's divider test.
    static const QRegularExpression& rulePattern();
};

} // namespace tev
