#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/ListNumbering.h"

#include <QTextBlock>
#include <QTextCursor>

namespace tev {

namespace rendererText {

const QColor& clearColor()
{
    static const QColor clear(0, 0, 0, 0);
    return clear;
}

void mergeOver(AttributedLine& line, const QTextCharFormat& keys)
{
    for (TextRun& r : line.runs)
        r.format.merge(keys);
}

void append(AttributedLine& line, const QString& text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    line.runs.append({line.length(), int(text.size()), format});
    line.text += text;
}

void append(AttributedLine& line, const AttributedLine& piece)
{
    const int base = line.length();
    for (const TextRun& r : piece.runs)
        line.runs.append({base + r.start, r.length, r.format});
    line.text += piece.text;
}

QTextCharFormat placeholderFormat(const QFont& font)
{
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    f.setForeground(clearColor());
    return f;
}

QTextCharFormat blockKeys(const Block& block, int index)
{
    QTextCharFormat f;
    f.setProperty(EditorProperty::BlockId, uuidString(block.id));
    f.setProperty(EditorProperty::BlockIndex, index);
    return f;
}

} // namespace rendererText

using namespace rendererText;

QString RenderedText::plainText() const
{
    QString out;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0 || startsWithSeparator)
            out += QLatin1Char('\n');
        out += paragraphs[i].line.text;
    }
    return out;
}

int RenderedText::length() const
{
    int n = 0;
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        n += paragraphs[i].line.length() + ((i > 0 || startsWithSeparator) ? 1 : 0);
    return n;
}

void RenderedText::insert(QTextCursor& cursor) const
{
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const RenderedParagraph& p = paragraphs[i];
        if (i > 0 || startsWithSeparator) {
            cursor.insertBlock(p.line.paragraphStyle, p.separatorFormat);
        } else {
            cursor.setBlockFormat(p.line.paragraphStyle);
            cursor.setBlockCharFormat(p.separatorFormat);
        }
        for (const TextRun& r : p.line.runs)
            cursor.insertText(p.line.text.mid(r.start, r.length), r.format);
    }
}

int RichTextDocumentRenderer::prefixLength(BlockType type)
{
    switch (type) {
    case BlockType::checklist: return RichTextDocument::checklistLinePrefixLength;
    case BlockType::bulletList:
    case BlockType::numberedList: return RichTextDocument::listLinePrefixLength;
    case BlockType::blockQuote:
    case BlockType::codeBlock: return 1;
    case BlockType::paragraph:
    case BlockType::divider: break;
    }
    return 0;
}

QList<int> RichTextDocumentRenderer::listNumbers(const QList<Block>& blocks, int upTo)
{
    const int count = std::clamp(upTo, 0, int(blocks.size()));
    QList<int> numbers(count, 1);
    struct Level {
        qint64 indent;
        int counter;
    };
    QList<Level> stack;
    for (int i = 0; i < count; ++i) {
        const Block& b = blocks[i];
        const qint64 c = b.indent;
        while (!stack.isEmpty() && stack.back().indent > c)
            stack.removeLast();
        if (b.type == BlockType::numberedList) {
            if (stack.isEmpty() || stack.back().indent < c) {
                stack.append({c, 1});
            } else {
                ++stack.back().counter;
            }
            numbers[i] = stack.back().counter;
        } else if (!stack.isEmpty() && stack.back().indent == c) {
            stack.removeLast();
        }
    }
    return numbers;
}

int RichTextDocumentRenderer::listNumber(int index, const QList<Block>& blocks)
{
    return listOrdinal(index, blocks);
}

QString RichTextDocumentRenderer::listMarkerText(qint64 ordinal, qint64 indent)
{
    return listNumberMarker(ordinal, indent);
}

QTextCharFormat RichTextDocumentRenderer::listAttributes(const Block& block, int number)
{
    QTextCharFormat f;
    if (block.type != BlockType::bulletList && block.type != BlockType::numberedList)
        return f;
    f.setProperty(EditorProperty::ListKind, rawValue(block.type));
    f.setProperty(EditorProperty::ListIndentLevel, int(block.indent));
    if (block.type == BlockType::numberedList)
        f.setProperty(EditorProperty::ListMarkerText, listMarkerText(number, block.indent));
    return f;
}

QTextCharFormat RichTextDocumentRenderer::spanAttributes(const InlineSpan& span, TextStyle style, const QColor& ink)
{
    const InlineStyleSet& styles = span.styles;
    const bool highlight = styles.contains(InlineStyle::highlight);
    const HighlightColor color = span.highlightColor.value_or(HighlightColor::yellow);
    // Every span of a style and look shares one format; only links differ in their target.
    quint64 key = quint64(ink.rgba()) << 32 | quint64(style) << 12 | quint64(highlight ? int(color) + 1 : 0) << 8;
    for (InlineStyle s : {InlineStyle::bold, InlineStyle::italic, InlineStyle::underline, InlineStyle::strikethrough, InlineStyle::code}) {
        if (styles.contains(s))
            key |= quint64(1) << int(s);
    }
    thread_local QHash<quint64, QTextCharFormat> looks;
    auto it = looks.constFind(key);
    if (it == looks.constEnd()) {
        QTextCharFormat f = baseAttributes(style, ink);
        if (styles.contains(InlineStyle::code)) {
            f.setFont(codeFont(style), QTextCharFormat::FontPropertiesAll);
        } else {
            quint32 traits = 0;
            if (styles.contains(InlineStyle::italic))
                traits |= italicTrait;
            if (styles.contains(InlineStyle::bold) || style != TextStyle::body)
                traits |= boldTrait;
            f.setFont(font(style, traits), QTextCharFormat::FontPropertiesAll);
        }
        if (styles.contains(InlineStyle::underline))
            f.setFontUnderline(true);
        if (styles.contains(InlineStyle::strikethrough))
            f.setFontStrikeOut(true);
        if (highlight)
            f.setProperty(EditorProperty::HighlightColor, rawValue(color));
        it = looks.insert(key, f);
    }
    QTextCharFormat f = *it;
    // Links of other schemes are left inert: they would open arbitrary handlers.
    if (styles.contains(InlineStyle::link) && span.linkURL && RichTextDocument::isAllowedLink(*span.linkURL)) {
        f.setAnchor(true);
        f.setAnchorHref(span.linkURL->absoluteString());
        f.setFontUnderline(true);
    }
    return f;
}

AttributedLine RichTextDocumentRenderer::inlineText(const Block& block, const QColor& ink)
{
    AttributedLine line;
    for (const InlineSpan& span : block.spans)
        append(line, span.text, spanAttributes(span, block.textStyle, ink));
    return line;
}

AttributedLine RichTextDocumentRenderer::checkboxPrefix(const Block& block, int index)
{
    const QFont plain = font(block.textStyle);
    QFont box = plain;
    box.setPointSizeF(std::max(4.0, plain.pointSizeF() * 0.3));
    const bool checked = block.metadata.isChecked.value_or(false);
    QTextCharFormat boxFormat = placeholderFormat(box);
    boxFormat.merge(blockKeys(block, index));
    boxFormat.setProperty(EditorProperty::CheckboxBlockId, uuidString(block.id));
    boxFormat.setProperty(EditorProperty::CheckboxCheckedState, checked);
    QTextCharFormat tab = placeholderFormat(plain);
    tab.merge(blockKeys(block, index));
    AttributedLine line;
    append(line, checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"), boxFormat);
    append(line, QStringLiteral("\t"), tab);
    return line;
}

AttributedLine RichTextDocumentRenderer::listPrefix(const Block& block, int index)
{
    QTextCharFormat f = placeholderFormat(font(block.textStyle));
    f.merge(blockKeys(block, index));
    AttributedLine line;
    append(line, QStringLiteral("\u2060\t"), f);
    return line;
}

AttributedLine RichTextDocumentRenderer::codeText(const Block& block, int index, const QColor& ink)
{
    QTextCharFormat f;
    f.setFont(codeFont(TextStyle::body), QTextCharFormat::FontPropertiesAll);
    f.setForeground(ink);
    f.setProperty(EditorProperty::IsCodeBlock, true);
    f.merge(blockKeys(block, index));
    AttributedLine line;
    for (const InlineSpan& span : block.spans)
        append(line, span.text, f);
    return line;
}

AttributedLine RichTextDocumentRenderer::dividerText(const Block& block, int index)
{
    QFont small = QFont();
    small.setPointSizeF(8);
    QTextCharFormat f;
    f.setFont(small, QTextCharFormat::FontPropertiesAll);
    f.setForeground(clearColor()); // the decoration draws the rule
    f.setProperty(EditorProperty::IsDivider, true);
    f.merge(blockKeys(block, index));
    AttributedLine line;
    append(line, QStringLiteral("\u2500"), f);
    return line;
}

AttributedLine RichTextDocumentRenderer::renderBlock(const Block& block, int index, bool isCodeFirst, bool isCodeLast,
                                                     int listNumber, const QColor& ink)
{
    QTextCharFormat common = blockKeys(block, index);
    common.setProperty(EditorProperty::TextStyle, rawValue(block.textStyle));
    common.merge(listAttributes(block, listNumber));

    AttributedLine line;
    switch (block.type) {
    case BlockType::paragraph: line = inlineText(block, ink); break;
    case BlockType::checklist:
        line = checkboxPrefix(block, index);
        append(line, inlineText(block, ink));
        break;
    case BlockType::bulletList:
    case BlockType::numberedList:
        line = listPrefix(block, index);
        append(line, inlineText(block, ink));
        break;
    case BlockType::blockQuote: {
        QTextCharFormat f = placeholderFormat(font(block.textStyle));
        f.setProperty(EditorProperty::IsBlockQuote, true);
        append(line, QStringLiteral("\u200B"), f);
        AttributedLine text = inlineText(block, ink);
        QTextCharFormat quote;
        quote.setProperty(EditorProperty::IsBlockQuote, true);
        mergeOver(text, quote);
        append(line, text);
        break;
    }
    case BlockType::codeBlock: {
        QTextCharFormat f = placeholderFormat(font(block.textStyle));
        f.setProperty(EditorProperty::IsCodeBlock, true);
        append(line, QStringLiteral("\u200C"), f);
        append(line, codeText(block, index, ink));
        QTextCharFormat edges;
        edges.setProperty(EditorProperty::IsCodeBlockFirst, isCodeFirst);
        edges.setProperty(EditorProperty::IsCodeBlockLast, isCodeLast);
        mergeOver(line, edges);
        break;
    }
    case BlockType::divider: line = dividerText(block, index); break;
    }
    mergeOver(line, common);

    // The block format stands for the paragraph style and the keys of the line's own
    // separators: its id (the separator before it) and style and list kind (the one after).
    line.paragraphStyle = paragraphStyle(block, index == 0);
    line.paragraphStyle.setProperty(EditorProperty::BlockId, uuidString(block.id));
    line.paragraphStyle.setProperty(EditorProperty::BlockTextStyle, rawValue(block.textStyle));
    if (block.type == BlockType::bulletList || block.type == BlockType::numberedList)
        line.paragraphStyle.setProperty(EditorProperty::BlockListKind, rawValue(block.type));
    return line;
}

RenderedText RichTextDocumentRenderer::renderBlocks(const QList<Block>& blocks, const QList<int>& numbers, int from, int to,
                                                    const QColor& ink)
{
    Q_ASSERT(0 <= from && from <= to && to <= blocks.size() && numbers.size() >= to);
    RenderedText out;
    out.startsWithSeparator = from > 0;
    out.paragraphs.reserve(to - from);
    for (int b = from; b < to; ++b) {
        const Block& block = blocks[b];
        const CodeRunEdges edges = codeBlockRunEdges(b, blocks);
        RenderedParagraph p;
        p.line = renderBlock(block, b, edges.isFirst, edges.isLast, numbers[b], ink);
        // Typing into an empty line takes this format, so it is the line's own plain text.
        p.separatorFormat = baseAttributes(block.textStyle, ink);
        p.separatorFormat.merge(blockKeys(block, b));
        out.paragraphs.append(std::move(p));
    }
    return out;
}

std::unique_ptr<QTextDocument> RichTextDocumentRenderer::render(const QList<Block>& blocks, const QColor& ink)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc.get());
    cursor.setCharFormat(baseAttributes(TextStyle::body, ink));
    if (blocks.isEmpty() || (blocks.size() == 1 && blocks[0].type == BlockType::paragraph && blocks[0].text().isEmpty()))
        return doc;
    cursor.beginEditBlock();
    renderBlocks(blocks, listNumbers(blocks, int(blocks.size())), 0, int(blocks.size()), ink).insert(cursor);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    return doc;
}

} // namespace tev
