#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

namespace tev {

// How the editor's attributed text is held in a QTextDocument.
//
// * One QTextBlock per line; the line's characters are the block's text, placeholder
//   markers included, so UTF-16 offsets are the same as in the text the rules describe:
//   U+2060 U+0009 opens a bulleted or numbered line, U+2610/U+2611 U+0009 a checklist line,
//   U+200B a quote line, U+200C a code line, and U+2500 is the whole text of a divider.
//   Lines are separated by the document's block boundaries, which `toPlainText()` shows
//   as "\n"; U+2028 inside a block is an ordinary character.
// * Character attributes are QTextCharFormat properties: the editor keys below
//   (`EditorProperty`), font (point size, weight, italic, fixed pitch for code fonts),
//   foreground brush (an alpha of 0 marks hidden marker glyphs), underline, strike-out
//   and the anchor href for links.
// * The attributes that sit on the "\n" after a line (its paragraph style, `textStyle`
//   and `listKind`) are that line's QTextBlockFormat: `BlockTextStyle` and `BlockListKind`,
//   with the paragraph style as margins: headIndent = leftMargin, firstLineHeadIndent =
//   leftMargin + textIndent. The id on the "\n" before a line is the line's block-format
//   `BlockId`. The last line reads as having no terminator and the first line as having
//   no leading separator, whatever its block format holds.
// * Qt copies a block's format into the new block on Return, so after a split both
//   blocks carry the same `BlockId`: the parser's identity rules re-stamp ids, and the
//   editor writes the parsed ids back.
namespace EditorProperty {
enum : int {
    BlockId = QTextFormat::UserProperty + 0x7e00, // QString, canonical UUID
    BlockIndex,                                   // int
    TextStyle,                                    // QString, raw TextStyle
    ListKind,                                     // QString, "bulletList" / "numberedList"
    ListIndentLevel,                              // int
    ListMarkerText,                               // QString, e.g. "1."
    IsBlockQuote,                                 // bool
    IsCodeBlock,                                  // bool
    HighlightColor,                               // QString, raw HighlightColor
    CheckboxBlockId,                              // QString, canonical UUID
    CheckboxCheckedState,                         // bool
    ConcealedForDrag,                             // presence only
    // Block-format properties (the attributes of the line's terminator).
    BlockTextStyle,
    BlockListKind,
    // Character properties of rendered structure (after the block-format ones).
    IsDivider,        // bool, on the divider's placeholder
    IsCodeBlockFirst, // bool, over a code line: it opens a run of code lines
    IsCodeBlockLast,  // bool, over a code line: it closes a run of code lines
};
} // namespace EditorProperty

// Print-only character properties of the printable text (read by the PDF renderer).
namespace PrintProperty {
enum : int {
    Checkbox = QTextFormat::UserProperty + 0x7f00, // bool: placeholder of a check box, its state
    CheckboxTextSize,                              // double
    Highlight,                                     // QColor
    KeepWithNext,                                  // bool
    Strikethrough,                                 // bool
};
// The key names as the printable text knows them.
QString name(int property);
} // namespace PrintProperty

// A string-typed property, or nothing when absent or of another type.
std::optional<QString> stringProperty(const QTextFormat& format, int property);
// A Bool-typed property, or nothing.
std::optional<bool> boolProperty(const QTextFormat& format, int property);
std::optional<QUuid> uuidProperty(const QTextFormat& format, int property);

// Paragraph-style reading of a block format.
inline double headIndent(const QTextBlockFormat& f) { return f.leftMargin(); }
inline double firstLineHeadIndent(const QTextBlockFormat& f) { return f.leftMargin() + f.textIndent(); }
void setIndents(QTextBlockFormat& f, double firstLineHeadIndent, double headIndent);

// Font traits as the parsers read them.
bool hasFont(const QTextCharFormat& f);
bool isMonospace(const QTextCharFormat& f);
bool isBold(const QTextCharFormat& f);
bool isItalic(const QTextCharFormat& f);
bool hasLinkAttribute(const QTextCharFormat& f);

} // namespace tev
