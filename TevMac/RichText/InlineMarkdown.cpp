#include "TevMac/RichText/InlineMarkdown.h"

#include "TevMac/RichText/EditorAttributes.h"

#include <QTextBlock>
#include <QTextCursor>
#include <functional>

namespace tev {

namespace {

// Calls `visit` with each character run clipped to [from, to); stops when it returns false.
void forEachRun(const QTextDocument& text, int from, int to, const std::function<bool(int, int, const QTextCharFormat&)>& visit)
{
    for (QTextBlock b = text.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int a = std::max(f.position(), from);
            const int e = std::min(f.position() + f.length(), to);
            if (e <= a)
                continue;
            if (!visit(a, e, f.charFormat()))
                return;
        }
    }
}

bool hasTrait(InlineMarkdown::Style style, const QTextCharFormat& f)
{
    return style == InlineMarkdown::Style::bold ? isBold(f) : isItalic(f);
}

void setTrait(InlineMarkdown::Style style, QTextDocument& text, int from, int to, bool on)
{
    QList<std::pair<int, int>> ranges;
    forEachRun(text, from, to, [&](int a, int e, const QTextCharFormat& f) {
        if (hasFont(f) && (on || hasTrait(style, f)))
            ranges.append({a, e});
        return true;
    });
    for (const auto& [a, e] : ranges) {
        QTextCursor c(&text);
        c.setPosition(a);
        c.setPosition(e, QTextCursor::KeepAnchor);
        QTextCharFormat change;
        if (style == InlineMarkdown::Style::bold)
            change.setFontWeight(on ? QFont::Bold : QFont::Normal);
        else
            change.setFontItalic(on);
        c.mergeCharFormat(change);
    }
}

bool isBoundary(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x09 || u == 0x20 || u == 0xA0 || u == 0x200B || u == 0x200C;
}

} // namespace

std::optional<InlineMarkdown::Match> InlineMarkdown::match(QStringView line, QStringView typed)
{
    if (typed.size() != 1)
        return std::nullopt;
    const QChar t = typed.front();
    const std::optional<QChar> before = line.isEmpty() ? std::nullopt : std::optional<QChar>(line.back());
    Style style;
    int k = 1;
    int closeInStorage = 0;
    if (t == QLatin1Char('`')) {
        style = Style::code;
    } else if (t == QLatin1Char('*') || t == QLatin1Char('_')) {
        if (before == t) {
            style = Style::bold;
            k = 2;
            closeInStorage = 1;
        } else {
            style = Style::italic;
        }
    } else if (t == QLatin1Char('~')) {
        if (before != t)
            return std::nullopt;
        style = Style::strike;
        k = 2;
        closeInStorage = 1;
    } else {
        return std::nullopt;
    }
    const int n = int(line.size());
    const int e = n - closeInStorage;
    if (e <= 0)
        return std::nullopt;
    int candidate = -1;
    for (int i = e - 1; i >= 0; --i) {
        if (line[i] == t) {
            candidate = i;
            break;
        }
    }
    if (candidate < 0)
        return std::nullopt;
    int openStart = candidate;
    if (k == 2) {
        if (candidate == 0 || line[candidate - 1] != t)
            return std::nullopt;
        openStart = candidate - 1;
    }
    const int contentStart = openStart + k;
    if (contentStart >= e)
        return std::nullopt;
    if (isBoundary(line[contentStart]) || isBoundary(line[e - 1]))
        return std::nullopt;
    if (openStart > 0 && !isBoundary(line[openStart - 1]))
        return std::nullopt;
    return Match{style, openStart, k, closeInStorage, e - contentStart};
}

void InlineMarkdown::apply(Style style, QTextCharFormat& f, const QFont& baseFont, const QFont& codeFont)
{
    switch (style) {
    case Style::bold:
    case Style::italic: {
        QFont font = hasFont(f) ? f.font() : baseFont;
        if (style == Style::bold)
            font.setWeight(QFont::Bold);
        else
            font.setItalic(true);
        f.setFont(font);
        break;
    }
    case Style::code:
        f.setFont(codeFont);
        f.setFontFixedPitch(true);
        f.clearBackground();
        break;
    case Style::strike: f.setFontStrikeOut(true); break;
    }
}

void InlineMarkdown::remove(Style style, QTextCharFormat& f, const QFont& baseFont)
{
    switch (style) {
    case Style::bold:
    case Style::italic:
        f.setFont(baseFont);
        f.setFontFixedPitch(false);
        break;
    case Style::code:
        f.setFont(baseFont);
        f.setFontFixedPitch(false);
        f.clearBackground();
        break;
    case Style::strike: f.clearProperty(QTextFormat::FontStrikeOut); break;
    }
}

bool InlineMarkdown::isActive(Style style, const QTextCharFormat& f)
{
    switch (style) {
    case Style::bold: return hasFont(f) && isBold(f);
    case Style::italic: return hasFont(f) && isItalic(f);
    case Style::code: return hasFont(f) && isMonospace(f);
    case Style::strike: return f.fontStrikeOut();
    }
    return false;
}

void InlineMarkdown::addFontTraits(Style style, QTextDocument& text, int from, int to) { setTrait(style, text, from, to, true); }

void InlineMarkdown::removeFontTraits(Style style, QTextDocument& text, int from, int to) { setTrait(style, text, from, to, false); }

bool InlineMarkdown::allRunsHaveFontTraits(Style style, const QTextDocument& text, int from, int to)
{
    bool answer = true;
    forEachRun(text, from, to, [&](int, int, const QTextCharFormat& f) {
        if (!hasFont(f) || !hasTrait(style, f))
            answer = false;
        return answer;
    });
    return answer;
}

bool InlineMarkdown::allRunsStruckThrough(const QTextDocument& text, int from, int to)
{
    bool answer = true;
    forEachRun(text, from, to, [&](int, int, const QTextCharFormat& f) {
        if (!f.fontStrikeOut())
            answer = false;
        return answer;
    });
    return answer;
}

} // namespace tev
