#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextDocument>

namespace tev {

// Typing the character that closes an inline Markdown mark ("**", "__", "*", "_", "`",
// "~~") styles the marked text; the attribute changes also serve the style commands.
class InlineMarkdown {
public:
    enum class Style { bold, italic, code, strike };

    struct Match {
        Style style;
        int openStartInLine = 0;
        int openLen = 0;
        int closeInStorageLen = 0;
        int contentLen = 0;
        bool operator==(const Match&) const = default;
    };

    // `line`: the caret's line from its start up to the caret, without the typed text.
    static std::optional<Match> match(QStringView line, QStringView typed);

    // Attribute changes on a character format; the base and code fonts are the editor's
    // fonts for the text's style.
    static void apply(Style style, QTextCharFormat& attributes, const QFont& baseFont, const QFont& codeFont);
    static void remove(Style style, QTextCharFormat& attributes, const QFont& baseFont);
    static bool isActive(Style style, const QTextCharFormat& attributes);

    // Range steps over the character runs of [from, to) of the editor's text; `style` is
    // bold or italic (the font trait). Runs without a font are left alone.
    static void addFontTraits(Style style, QTextDocument& text, int from, int to);
    static void removeFontTraits(Style style, QTextDocument& text, int from, int to);
    static bool allRunsHaveFontTraits(Style style, const QTextDocument& text, int from, int to);
    static bool allRunsStruckThrough(const QTextDocument& text, int from, int to);
};

} // namespace tev
