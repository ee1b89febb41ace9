#pragma once

#include "TevMac/Editor/MacEditorText.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <array>
#include <optional>
#include <variant>

namespace tev {

// The questions the note editor asks of the text at the caret (line, marker, divider,
// selected body text, slash menu, block moves), the Markdown typed at a line's start and
// the other typed rules, and the typing attributes of an empty line. Pure functions over
// the editor's text form: no state, no widgets. Offsets are UTF-16 units.
//
// A line opens with the marker the renderer writes: U+2610/U+2611 and a tab (checklist),
// U+2060 and a tab (bulleted and numbered lists), U+200B (quote), U+200C (code). A divider
// line is the single character U+2500.
namespace MacEditorKeyRouter {

inline constexpr char16_t dividerCharacter = u'\u2500';

struct LineContext {
    int lineStart = 0;
    QString lineText;
    QString lineTextBeforeCaret;
    int blockIndex = 0;
    int prefixLength = 0;
    bool operator==(const LineContext&) const = default;
};

struct TextRange {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Blocks first...last move to `destination`, an index in the list before they are taken out.
struct BlockMove {
    int first = 0;
    int last = 0;
    int destination = 0;
    bool operator==(const BlockMove&) const = default;
};

// ---- Line context and markers
// The caret is clamped into the text. The block index is the line's block number.
LineContext lineContext(const MacEditorText& text, int caret);
// The marker length by the characters alone: 2, 1 or 0.
int listPrefixLength(QStringView text);
// The marker length of a line whose first character is stored with `stored`: U+200B and
// U+200C count only when stored as a quote or code marker (or as a hidden marker glyph).
int listPrefixLength(QStringView text, const QTextCharFormat& stored);
// The marker length of the line starting at `lineStart`, reading its stored first
// character where the text has storage.
int prefixLength(QStringView lineText, int lineStart, const MacEditorText& text);

// ---- Dividers
bool isDividerLine(const MacEditorText& text, TextRange range);
// Where a caret that would land on a divider line goes instead.
int caretOffDivider(const MacEditorText& text, int caret, bool backward);
bool caretOnTrailingDivider(const MacEditorText& text, int caret);

// ---- Selections and the slash menu
// The parts of a selection that formatting acts on: per line, after its marker and before
// its line break; divider lines and empty parts are left out.
QList<TextRange> bodyRanges(const MacEditorText& text, TextRange selection);
// Whether a "/" typed at the caret (nothing selected) may open the slash menu.
bool slashCanOpen(const MacEditorText& text, int caret);
// Whether the slash query opened at `slashAt` is still open with the caret at `caret`.
bool slashQuery(const MacEditorText& text, int slashAt, int caret);

// ---- Moving blocks
std::optional<BlockMove> blockMove(const QList<Block>& blocks, int first, int last, bool up);

// ---- Markdown typed at a line's start
enum class TriggerKind { blockType, textStyle, checkedChecklist };
struct MarkdownTrigger {
    TriggerKind kind = TriggerKind::blockType;
    BlockType blockType = BlockType::paragraph; // for `blockType`
    TextStyle textStyle = TextStyle::body;      // for `textStyle`

    static MarkdownTrigger block(BlockType type) { return {TriggerKind::blockType, type, TextStyle::body}; }
    static MarkdownTrigger style(TextStyle style) { return {TriggerKind::textStyle, BlockType::paragraph, style}; }
    static MarkdownTrigger checked() { return {TriggerKind::checkedChecklist, BlockType::paragraph, TextStyle::body}; }
    bool operator==(const MarkdownTrigger&) const = default;
};
std::optional<MarkdownTrigger> markdownTrigger(QStringView prefix);
// Hyphens (1), en dashes (2) and em dashes (3) weighing more than 2, nothing else.
bool isDividerRule(QStringView text);
// The box typed after a bullet's marker: "[ ]", "[x]" or "[X]".
std::optional<MarkdownTrigger> checkboxKind(QStringView text);
// The offset of a backtick that opens inline code still open at the end of `text`.
std::optional<int> openBacktickIndex(QStringView text);
// Whether the first alphabetic character of the text belongs to a right-to-left script.
bool startsRightToLeft(QStringView text);
// The URL made of typed link text: whitespace removed, a scheme kept only at the front,
// "mailto:" before an e-mail address, "https://" before anything else.
std::optional<QString> linkURLString(const QString& typed);

// ---- Typing attributes of an empty line
// A line's typing attributes: the character format (editor keys, font, ink, text style)
// and the line's paragraph style.
struct TypingAttributes {
    QTextCharFormat characters;
    std::optional<QTextBlockFormat> paragraph;
};
// The thirteen keys that describe a block's structure, in their fixed order.
const std::array<int, 13>& structuralAttributeKeys();
// The current attributes re-based onto a block's base attributes: structure dropped, the
// base's paragraph style, ink and text style taken, the font kept where the person chose
// it (bold and italic in body text, inline code) and otherwise the new style's.
TypingAttributes rebasedTypingAttributes(TypingAttributes current, const TypingAttributes& base);
// Whether two attribute sets agree (then the view's need not be set again).
bool typingAttributesAgree(const TypingAttributes& a, const TypingAttributes& b);

} // namespace MacEditorKeyRouter

// A checklist, bulleted or numbered block with an indent.
bool isIndentedListBlock(const Block& block);

} // namespace tev
