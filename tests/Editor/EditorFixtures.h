#pragma once

#include "TevMac/RichText/AttributedLine.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QTextBlock>
#include <QTextDocument>

namespace tev::editorTest {

inline const QColor& testInk()
{
    static const QColor ink(31, 35, 72);
    return ink;
}

inline Block block(BlockType type, const QString& text = {}, std::int64_t indent = 0, TextStyle style = TextStyle::body)
{
    Block b = Block::make(type, text.isEmpty() ? QList<InlineSpan>{} : QList<InlineSpan>{InlineSpan(text)}, indent);
    b.textStyle = style;
    if (type == BlockType::checklist)
        b.metadata.isChecked = false;
    return b;
}

inline InlineSpan span(const QString& text, InlineStyleSet styles = {})
{
    return InlineSpan(text, styles);
}

// A note holding every block type, text style, inline style, indent, list numbering and
// checklist state the editor can show, in forms that read back unchanged.
inline RichTextDocument everythingNote()
{
    RichTextDocument doc;
    doc.blocks.append(block(BlockType::paragraph, QStringLiteral("Trip plan"), 0, TextStyle::title));
    doc.blocks.append(block(BlockType::paragraph, QStringLiteral("Packing"), 0, TextStyle::heading));
    Block styled = block(BlockType::paragraph);
    InlineSpan pink = span(QStringLiteral("pink"), {InlineStyle::highlight, InlineStyle::bold});
    pink.highlightColor = HighlightColor::pink;
    InlineSpan yellow = span(QStringLiteral("yellow"), {InlineStyle::highlight});
    yellow.highlightColor = HighlightColor::yellow;
    InlineSpan link = span(QStringLiteral("site"), {InlineStyle::link});
    link.linkURL = Url::parse(QStringLiteral("https://example.org/a?b=1"));
    styled.spans = {span(QStringLiteral("Plain ")), span(QStringLiteral("bold "), {InlineStyle::bold}),
                    span(QStringLiteral("both "), {InlineStyle::bold, InlineStyle::italic}),
                    span(QStringLiteral("under"), {InlineStyle::underline}),
                    span(QStringLiteral("struck"), {InlineStyle::strikethrough}), span(QStringLiteral("f(x)"), {InlineStyle::code}),
                    pink, yellow, link, span(QStringLiteral(" 😀 end"))};
    doc.blocks.append(styled);
    doc.blocks.append(block(BlockType::paragraph, QStringLiteral("indented"), 2));
    doc.blocks.append(block(BlockType::checklist, QStringLiteral("socks")));
    Block passport = block(BlockType::checklist, QStringLiteral("passport"), 1);
    passport.metadata.isChecked = true;
    doc.blocks.append(passport);
    doc.blocks.append(block(BlockType::bulletList, QStringLiteral("one")));
    doc.blocks.append(block(BlockType::bulletList, QStringLiteral("two"), 1));
    doc.blocks.append(block(BlockType::bulletList, QStringLiteral("three"), 2));
    doc.blocks.append(block(BlockType::numberedList, QStringLiteral("first")));
    doc.blocks.append(block(BlockType::numberedList, QStringLiteral("second")));
    doc.blocks.append(block(BlockType::numberedList, QStringLiteral("nested"), 1));
    doc.blocks.append(block(BlockType::numberedList, QStringLiteral("third")));
    doc.blocks.append(block(BlockType::blockQuote, QStringLiteral("quoted words")));
    doc.blocks.append(block(BlockType::codeBlock, QStringLiteral("let x = 1")));
    doc.blocks.append(block(BlockType::codeBlock, QStringLiteral("x += 1")));
    doc.blocks.append(block(BlockType::divider));
    doc.blocks.append(block(BlockType::paragraph));
    doc.blocks.append(block(BlockType::checklist));
    doc.blocks.append(block(BlockType::paragraph, QStringLiteral("end")));
    return doc;
}

// Every line of a QTextDocument with its paragraph style, runs and separator format, for
// comparing two texts attribute by attribute.
struct LineDump {
    AttributedLine line;
    QTextCharFormat separator;
};
inline QList<LineDump> dumpLines(const QTextDocument& text)
{
    QList<LineDump> out;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next())
        out.append({AttributedLine::fromBlock(b), b.charFormat()});
    return out;
}

} // namespace tev::editorTest
