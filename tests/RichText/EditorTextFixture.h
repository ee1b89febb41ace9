#pragma once

#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <memory>

namespace tev::test {

// Builds editor text line by line, the way the renderer lays it out.
class EditorText {
public:
    EditorText() : m_doc(std::make_unique<QTextDocument>()), m_cursor(m_doc.get()) {}

    EditorText& line(const QTextBlockFormat& format = {})
    {
        if (m_first)
            m_cursor.setBlockFormat(format);
        else
            m_cursor.insertBlock(format, QTextCharFormat());
        m_first = false;
        return *this;
    }
    EditorText& run(const QString& text, const QTextCharFormat& format = {})
    {
        m_cursor.insertText(text, format);
        return *this;
    }
    QTextDocument& doc() { return *m_doc; }

private:
    std::unique_ptr<QTextDocument> m_doc;
    QTextCursor m_cursor;
    bool m_first = true;
};

inline QTextCharFormat idFormat(const QUuid& id, QTextCharFormat f = {})
{
    f.setProperty(EditorProperty::BlockId, uuidString(id));
    return f;
}

inline QTextCharFormat hiddenMarker(const QUuid& id)
{
    QTextCharFormat f = idFormat(id);
    f.setForeground(QColor(0, 0, 0, 0));
    return f;
}

// The editor text of blocks, with the renderer's markers, ids and indents.
inline std::unique_ptr<EditorText> render(const QList<Block>& blocks)
{
    auto text = std::make_unique<EditorText>();
    for (const Block& b : blocks) {
        QTextBlockFormat bf;
        bf.setProperty(EditorProperty::BlockId, uuidString(b.id));
        bf.setProperty(EditorProperty::BlockTextStyle, rawValue(b.textStyle));
        const bool list = b.type == BlockType::bulletList || b.type == BlockType::numberedList || b.type == BlockType::checklist;
        if (b.type == BlockType::bulletList || b.type == BlockType::numberedList)
            bf.setProperty(EditorProperty::BlockListKind, rawValue(b.type));
        if (list)
            setIndents(bf, 16 + 34.0 * double(b.indent), 50 + 34.0 * double(b.indent));
        else if (b.type == BlockType::paragraph)
            setIndents(bf, 24.0 * double(b.indent), 24.0 * double(b.indent));
        text->line(bf);
        QTextCharFormat base = idFormat(b.id);
        base.setProperty(EditorProperty::TextStyle, rawValue(b.textStyle));
        if (b.type == BlockType::bulletList || b.type == BlockType::numberedList)
            base.setProperty(EditorProperty::ListKind, rawValue(b.type));
        switch (b.type) {
        case BlockType::bulletList:
        case BlockType::numberedList: text->run(QStringLiteral("\u2060\t"), [&] { auto f = base; f.setForeground(QColor(0, 0, 0, 0)); return f; }()); break;
        case BlockType::checklist:
            text->run(b.metadata.isChecked.value_or(false) ? QStringLiteral("\u2611\t") : QStringLiteral("\u2610\t"),
                      [&] { auto f = base; f.setForeground(QColor(0, 0, 0, 0)); return f; }());
            break;
        case BlockType::blockQuote: {
            auto f = base;
            f.setProperty(EditorProperty::IsBlockQuote, true);
            f.setForeground(QColor(0, 0, 0, 0));
            text->run(QStringLiteral("\u200B"), f);
            base.setProperty(EditorProperty::IsBlockQuote, true);
            break;
        }
        case BlockType::codeBlock: {
            auto f = base;
            f.setProperty(EditorProperty::IsCodeBlock, true);
            f.setForeground(QColor(0, 0, 0, 0));
            text->run(QStringLiteral("\u200C"), f);
            base.setProperty(EditorProperty::IsCodeBlock, true);
            break;
        }
        case BlockType::divider: text->run(QStringLiteral("\u2500"), base); continue;
        case BlockType::paragraph: break;
        }
        for (const InlineSpan& s : b.spans) {
            QTextCharFormat f = base;
            if (s.styles.contains(InlineStyle::bold))
                f.setFontWeight(QFont::Bold);
            if (s.styles.contains(InlineStyle::italic))
                f.setFontItalic(true);
            if (s.styles.contains(InlineStyle::code))
                f.setFontFixedPitch(true);
            if (s.styles.contains(InlineStyle::underline))
                f.setFontUnderline(true);
            if (s.styles.contains(InlineStyle::strikethrough))
                f.setFontStrikeOut(true);
            if (s.linkURL) {
                f.setAnchor(true);
                f.setAnchorHref(s.linkURL->absoluteString());
            }
            if (s.highlightColor)
                f.setProperty(EditorProperty::HighlightColor, rawValue(*s.highlightColor));
            text->run(s.text, f);
        }
    }
    return text;
}

} // namespace tev::test
