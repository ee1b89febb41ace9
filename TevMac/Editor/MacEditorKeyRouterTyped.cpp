// What typed sequences mean: Markdown at a line's start, the box typed after a bullet, the
// open backtick of inline code, a line's reading direction and typed link addresses.
#include "TevMac/Editor/MacEditorKeyRouter.h"

#include "TevMac/RichText/TypedAddresses.h"

#include <QRegularExpression>
#include <unicode/uchar.h>

namespace tev::MacEditorKeyRouter {

std::optional<MarkdownTrigger> markdownTrigger(QStringView t)
{
    if (t == u"-" || t == u"*")
        return MarkdownTrigger::block(BlockType::bulletList);
    if (t == u"- [ ]")
        return MarkdownTrigger::block(BlockType::checklist);
    if (t == u"- [x]" || t == u"- [X]")
        return MarkdownTrigger::checked();
    if (t == u"[]" || t == u"[ ]")
        return MarkdownTrigger::block(BlockType::checklist);
    if (t == u"[x]" || t == u"[X]")
        return MarkdownTrigger::checked();
    if (t == u"#")
        return MarkdownTrigger::style(TextStyle::title);
    if (t == u"##" || t == u"###")
        return MarkdownTrigger::style(TextStyle::heading);
    if (t == u">")
        return MarkdownTrigger::block(BlockType::blockQuote);
    if (t == u"```")
        return MarkdownTrigger::block(BlockType::codeBlock);
    if (isDividerRule(t))
        return MarkdownTrigger::block(BlockType::divider);
    if (RichTextDocument::numberedMarkerPattern().match(t).hasMatch())
        return MarkdownTrigger::block(BlockType::numberedList);
    return std::nullopt;
}

bool isDividerRule(QStringView text)
{
    int weight = 0;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'-': weight += 1; break;
        case u'\u2013': weight += 2; break;
        case u'\u2014': weight += 3; break;
        default: return false;
        }
    }
    return weight > 2;
}

std::optional<MarkdownTrigger> checkboxKind(QStringView text)
{
    if (text == u"[ ]")
        return MarkdownTrigger::block(BlockType::checklist);
    if (text == u"[x]" || text == u"[X]")
        return MarkdownTrigger::checked();
    return std::nullopt;
}

std::optional<int> openBacktickIndex(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<int> open;
    if (text.at(0) == u'`')
        open = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) != u'`')
            continue;
        if (open) {
            open.reset();
            continue;
        }
        const char16_t before = text.at(i - 1).unicode();
        if (before == u'\t' || before == u' ' || before == u'\u00A0' || before == u'\u200B' || before == u'\u200C')
            open = int(i);
    }
    return open;
}

bool startsRightToLeft(QStringView text)
{
    for (char32_t c : text.toUcs4()) {
        if (!u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
            continue;
        return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)
               || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
    }
    return false;
}

std::optional<QString> linkURLString(const QString& typed)
{
    const QString text = removingWhitespace(typed);
    if (text.isEmpty())
        return std::nullopt;
    // A scheme counts only at the front: "example.com/?u=https://a.b" still needs one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString lower = text.toLower();
    if (scheme.match(text).hasMatch() || lower.startsWith(QLatin1String("mailto:"))
        || lower.startsWith(QLatin1String("tel:")))
        return text;
    if (looksLikeEmailAddress(text))
        return QStringLiteral("mailto:") + text;
    return QStringLiteral("https://") + text;
}

} // namespace tev::MacEditorKeyRouter
