#include "TevMac/RichText/MarkdownInlineReader.h"

#include "TevMac/RichText/HTMLPasteImporter.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace tev {

namespace {

struct Item {
    QString text;
    bool code = false;
    bool html = false;
    // Emphasis nesting as differences: a pair adds 1 at the item after its opener and
    // takes 1 at its closer, so marking a pair costs the same however much it spans.
    int strong = 0;
    int emph = 0;
    int strike = 0;
    std::optional<QString> link;
    // delimiter runs and brackets
    QChar delim;      // '*', '_', '~' or '[' / '!' for brackets; null for plain items
    int count = 0;    // remaining delimiter characters
    int original = 0; // delimiter run length as scanned
    bool canOpen = false;
    bool canClose = false;
};

bool isPunct(QChar c)
{
    const auto cat = c.category();
    return c.isPunct() || cat == QChar::Symbol_Math || cat == QChar::Symbol_Currency || cat == QChar::Symbol_Modifier
           || cat == QChar::Symbol_Other;
}

bool isAsciiPunct(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x21 && u <= 0x2f) || (u >= 0x3a && u <= 0x40) || (u >= 0x5b && u <= 0x60) || (u >= 0x7b && u <= 0x7e);
}

// The characters at which the scan stops for something other than plain text.
inline bool startsConstruct(char16_t c)
{
    switch (c) {
    case '\\':
    case '`':
    case '<':
    case '*':
    case '_':
    case '~':
    case '!':
    case '[':
    case ']': return true;
    default: return false;
    }
}

// CommonMark lets a reader bound the nesting of parentheses in a link destination; the
// bound keeps a line of unclosed "[a](" linear.
constexpr int maximumLinkParenDepth = 32;

bool isHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == 0x0B || u == '\f' || u == '\r';
}

bool isAsciiLetterChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigitChar(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Where a short text occurs in a line, found once on first use, so that a search for the
// next occurrence never rescans the rest of the line.
class Occurrences {
public:
    Occurrences(const QString& s, QStringView needle) : m_s(s), m_needle(needle) {}
    // The first position >= from where the text starts, or -1.
    qsizetype next(qsizetype from)
    {
        if (!m_built) {
            for (qsizetype k = m_s.indexOf(m_needle); k >= 0; k = m_s.indexOf(m_needle, k + 1))
                m_positions.push_back(k);
            m_built = true;
        }
        const auto it = std::lower_bound(m_positions.begin(), m_positions.end(), from);
        return it == m_positions.end() ? -1 : *it;
    }

private:
    const QString& m_s;
    QStringView m_needle;
    bool m_built = false;
    std::vector<qsizetype> m_positions;
};

class Reader {
public:
    explicit Reader(const QString& s)
        : m_s(s), m_doubleQuotes(s, u"\""), m_singleQuotes(s, u"'"), m_closingParens(s, u")"), m_closingAngles(s, u">"),
          m_openingAngles(s, u"<"), m_lineFeeds(s, u"\n"), m_commentEnds(s, u"-->")
    {
        // The patterns below refuse a subject with a lone surrogate from the match offset on;
        // finding the last one once lets every match skip that check.
        for (qsizetype k = 0; k < s.size(); ++k) {
            const QChar c = s[k];
            if (c.isHighSurrogate() && k + 1 < s.size() && s[k + 1].isLowSurrogate())
                ++k;
            else if (c.isSurrogate())
                m_lastLoneSurrogate = k;
        }
    }

    // Reads the line once; the items are handed over to the runs.
    QList<MarkdownInlineReader::Run> run()
    {
        scan();
        processEmphasis(-1);
        QList<MarkdownInlineReader::Run> out;
        out.reserve(m_items.size());
        int strong = 0, emph = 0, strike = 0;
        for (Item& it : m_items) {
            strong += it.strong;
            emph += it.emph;
            strike += it.strike;
            MarkdownInlineReader::Run r;
            if (it.delim == QLatin1Char('!'))
                r.text = QStringLiteral("![");
            else if (!it.delim.isNull())
                r.text = QString(it.count, it.delim);
            else
                r.text = std::move(it.text);
            if (r.text.isEmpty())
                continue;
            r.strong = strong > 0;
            r.emphasized = emph > 0;
            r.strikethrough = strike > 0;
            r.code = it.code;
            r.inlineHTML = it.html;
            r.link = std::move(it.link);
            out.append(std::move(r));
        }
        return out;
    }

private:
    void addText(QStringView t)
    {
        if (!m_items.isEmpty() && m_items.back().delim.isNull() && !m_items.back().code && !m_items.back().html
            && !m_items.back().link) {
            m_items.back().text += t;
            return;
        }
        Item& it = m_items.emplace_back();
        it.text = t.toString();
    }

    QChar at(qsizetype i) const { return (i >= 0 && i < m_s.size()) ? m_s[i] : QChar(QLatin1Char(' ')); }

    void scan()
    {
        qsizetype i = 0;
        const qsizetype n = m_s.size();
        // A handful of items makes a typical line; growing from nothing would copy them twice.
        m_items.reserve(8);
        while (i < n) {
            const QChar c = m_s[i];
            if (c == QLatin1Char('\\') && i + 1 < n && isAsciiPunct(m_s[i + 1])) {
                Item it;
                it.text = QString(m_s[i + 1]);
                m_items.append(std::move(it)); // an escaped character never joins a delimiter run
                i += 2;
                continue;
            }
            if (c == QLatin1Char('`')) {
                i = codeSpan(i);
                continue;
            }
            if (c == QLatin1Char('<')) {
                const qsizetype end = angle(i);
                if (end > i) {
                    i = end;
                    continue;
                }
                addText(QStringLiteral("<"));
                ++i;
                continue;
            }
            if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')) {
                qsizetype j = i;
                while (j < n && m_s[j] == c)
                    ++j;
                const int len = int(j - i);
                const QChar before = at(i - 1);
                const QChar after = at(j);
                const bool afterSpace = after.isSpace();
                const bool beforeSpace = before.isSpace();
                const bool left = !afterSpace && (!isPunct(after) || beforeSpace || isPunct(before));
                const bool right = !beforeSpace && (!isPunct(before) || afterSpace || isPunct(after));
                Item it;
                it.delim = c;
                it.count = it.original = len;
                if (c == QLatin1Char('_')) {
                    it.canOpen = left && (!right || isPunct(before));
                    it.canClose = right && (!left || isPunct(after));
                } else {
                    it.canOpen = left;
                    it.canClose = right;
                }
                if (c == QLatin1Char('~') && len > 2) {
                    it.canOpen = it.canClose = false;
                }
                m_delims.append(int(m_items.size()));
                m_items.append(std::move(it));
                i = j;
                continue;
            }
            if (c == QLatin1Char('!') && at(i + 1) == QLatin1Char('[') && i + 1 < n) {
                Item it;
                it.delim = QLatin1Char('!');
                it.count = 2;
                m_brackets.append(int(m_items.size()));
                m_items.append(std::move(it));
                i += 2;
                continue;
            }
            if (c == QLatin1Char('[')) {
                Item it;
                it.delim = QLatin1Char('[');
                it.count = 1;
                m_brackets.append(int(m_items.size()));
                m_items.append(std::move(it));
                ++i;
                continue;
            }
            if (c == QLatin1Char(']')) {
                i = closeBracket(i);
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && !startsConstruct(m_s[j].unicode()))
                ++j;
            const QStringView text = QStringView(m_s).mid(i, j - i);
            if (text.contains(QLatin1Char('&')))
                addText(HTMLPasteImporter::decodeEntities(text.toString()));
            else
                addText(text);
            i = j;
        }
    }

    qsizetype codeSpan(qsizetype i)
    {
        const qsizetype n = m_s.size();
        qsizetype j = i;
        while (j < n && m_s[j] == QLatin1Char('`'))
            ++j;
        const qsizetype len = j - i;
        // The closer is the next run of exactly as many backticks.
        if (!m_backtickRunsBuilt) {
            for (qsizetype k = m_s.indexOf(QLatin1Char('`')); k >= 0; k = m_s.indexOf(QLatin1Char('`'), k)) {
                qsizetype e = k;
                while (e < n && m_s[e] == QLatin1Char('`'))
                    ++e;
                m_backtickRuns.emplace_back(e - k, k);
                k = e;
            }
            std::sort(m_backtickRuns.begin(), m_backtickRuns.end());
            m_backtickRunsBuilt = true;
        }
        const auto run = std::lower_bound(m_backtickRuns.begin(), m_backtickRuns.end(), std::make_pair(len, j));
        if (run != m_backtickRuns.end() && run->first == len) {
            const qsizetype k = run->second;
            const qsizetype e = k + len;
            QString content = m_s.mid(j, k - j);
            content.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const bool allSpace = std::all_of(content.begin(), content.end(), [](QChar c) { return c == QLatin1Char(' '); });
            if (content.size() >= 2 && content.front() == QLatin1Char(' ') && content.back() == QLatin1Char(' ') && !allSpace)
                content = content.mid(1, content.size() - 2);
            Item it;
            it.text = content;
            it.code = true;
            m_items.append(std::move(it));
            return e;
        }
        addText(m_s.mid(i, len));
        return j;
    }

    // Autolinks and inline HTML; returns the position after them, or `i` when neither.
    qsizetype angle(qsizetype i)
    {
        static const QRegularExpression autolink(QStringLiteral("\\G<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^<>\\x00-\\x20]*)>"));
        static const QRegularExpression email(
            QStringLiteral("\\G<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?)*)>"));
        if (i <= m_lastLoneSurrogate)
            return i;
        constexpr auto options = QRegularExpression::AnchorAtOffsetMatchOption | QRegularExpression::DontCheckSubjectStringMatchOption;
        if (auto m = autolink.match(m_s, i, QRegularExpression::NormalMatch, options); m.hasMatch()) {
            Item it;
            it.text = m.captured(1);
            it.link = m.captured(1);
            m_items.append(std::move(it));
            return m.capturedEnd();
        }
        if (auto m = email.match(m_s, i, QRegularExpression::NormalMatch, options); m.hasMatch()) {
            Item it;
            it.text = m.captured(1);
            it.link = QStringLiteral("mailto:") + m.captured(1);
            m_items.append(std::move(it));
            return m.capturedEnd();
        }
        if (const qsizetype end = inlineHtml(i); end > i) {
            Item it;
            it.text = m_s.mid(i, end - i);
            it.html = true;
            m_items.append(std::move(it));
            return end;
        }
        return i;
    }

    // The end of an open tag, a closing tag or a comment at `i`, or `i`. Read by hand rather
    // than by pattern: an unclosed quote or comment would otherwise be searched for to the
    // end of the line from every "<".
    qsizetype inlineHtml(qsizetype i)
    {
        const qsizetype n = m_s.size();
        qsizetype k = i + 1;
        auto skipSpace = [&](qsizetype p) {
            while (p < n && isHtmlSpace(m_s[p]))
                ++p;
            return p;
        };
        auto tagName = [&](qsizetype p) {
            while (p < n && (isAsciiLetterChar(m_s[p]) || isAsciiDigitChar(m_s[p]) || m_s[p] == QLatin1Char('-')))
                ++p;
            return p;
        };
        if (k < n && isAsciiLetterChar(m_s[k])) {
            k = tagName(k + 1);
            for (;;) {
                const qsizetype spaced = skipSpace(k);
                if (spaced == k || spaced >= n)
                    break;
                const QChar c = m_s[spaced];
                if (!(isAsciiLetterChar(c) || c == QLatin1Char('_') || c == QLatin1Char(':')))
                    break;
                qsizetype p = spaced + 1;
                while (p < n && (isAsciiLetterChar(m_s[p]) || isAsciiDigitChar(m_s[p]) || m_s[p] == QLatin1Char('_') || m_s[p] == QLatin1Char('.')
                                 || m_s[p] == QLatin1Char(':') || m_s[p] == QLatin1Char('-')))
                    ++p;
                k = p;
                // An optional value; without one the attribute ends at its name.
                qsizetype v = skipSpace(p);
                if (v < n && m_s[v] == QLatin1Char('=')) {
                    v = skipSpace(v + 1);
                    if (v < n && (m_s[v] == QLatin1Char('"') || m_s[v] == QLatin1Char('\''))) {
                        const qsizetype close = (m_s[v] == QLatin1Char('"') ? m_doubleQuotes : m_singleQuotes).next(v + 1);
                        if (close >= 0)
                            k = close + 1;
                    } else {
                        qsizetype e = v;
                        while (e < n && !isHtmlSpace(m_s[e]) && !QStringView(u"\"'=<>`").contains(m_s[e]))
                            ++e;
                        if (e > v)
                            k = e;
                    }
                }
            }
            k = skipSpace(k);
            if (k < n && m_s[k] == QLatin1Char('/'))
                ++k;
            return k < n && m_s[k] == QLatin1Char('>') ? k + 1 : i;
        }
        if (k < n && m_s[k] == QLatin1Char('/')) {
            if (k + 1 >= n || !isAsciiLetterChar(m_s[k + 1]))
                return i;
            k = skipSpace(tagName(k + 2));
            return k < n && m_s[k] == QLatin1Char('>') ? k + 1 : i;
        }
        if (QStringView(m_s).mid(i, 4) == u"<!--") {
            // The first "-->" after the opening, on the same line.
            const qsizetype close = m_commentEnds.next(i + 4);
            if (close < 0)
                return i;
            const qsizetype lineEnd = m_lineFeeds.next(i + 4);
            if (lineEnd >= 0 && lineEnd < close)
                return i;
            return close + 3;
        }
        return i;
    }

    // Reads "(destination 'title')" at `i`; the destination and the position after ")".
    std::optional<std::pair<QString, qsizetype>> inlineLink(qsizetype i)
    {
        const qsizetype n = m_s.size();
        if (i >= n || m_s[i] != QLatin1Char('('))
            return std::nullopt;
        qsizetype k = i + 1;
        auto skipSpace = [&] {
            while (k < n && m_s[k].isSpace())
                ++k;
        };
        skipSpace();
        QString dest;
        if (k < n && m_s[k] == QLatin1Char('<')) {
            const qsizetype close = m_closingAngles.next(k + 1);
            if (close < 0)
                return std::nullopt;
            const qsizetype angle = m_openingAngles.next(k + 1);
            const qsizetype lineFeed = m_lineFeeds.next(k + 1);
            if ((angle >= 0 && angle < close) || (lineFeed >= 0 && lineFeed < close))
                return std::nullopt;
            dest = m_s.mid(k + 1, close - k - 1);
            k = close + 1;
        } else {
            // Find the end first: the text is copied only for a destination that holds.
            int depth = 0;
            const qsizetype start = k;
            while (k < n) {
                const QChar c = m_s[k];
                if (c == QLatin1Char('\\') && k + 1 < n && isAsciiPunct(m_s[k + 1])) {
                    k += 2;
                    continue;
                }
                if (c.isSpace() || c.unicode() < 0x20)
                    break;
                if (c == QLatin1Char('(') && ++depth > maximumLinkParenDepth)
                    return std::nullopt;
                if (c == QLatin1Char(')')) {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++k;
            }
            if (depth != 0 || (k == start && (k >= n || m_s[k] != QLatin1Char(')'))))
                return std::nullopt;
            dest.reserve(k - start);
            for (qsizetype d = start; d < k; ++d) {
                if (m_s[d] == QLatin1Char('\\') && d + 1 < k && isAsciiPunct(m_s[d + 1]))
                    ++d;
                dest += m_s[d];
            }
        }
        skipSpace();
        if (k < n && (m_s[k] == QLatin1Char('"') || m_s[k] == QLatin1Char('\'') || m_s[k] == QLatin1Char('('))) {
            const QChar open = m_s[k];
            Occurrences& closers = open == QLatin1Char('(') ? m_closingParens : open == QLatin1Char('"') ? m_doubleQuotes : m_singleQuotes;
            const qsizetype end = closers.next(k + 1);
            if (end < 0)
                return std::nullopt;
            k = end + 1;
            skipSpace();
        }
        if (k >= n || m_s[k] != QLatin1Char(')'))
            return std::nullopt;
        return std::make_pair(dest, k + 1);
    }

    qsizetype closeBracket(qsizetype i)
    {
        // Link openers below m_inactiveBelow were made text by a link that closed after
        // them; they are dropped only when they come to the top.
        while (!m_brackets.isEmpty() && m_brackets.size() <= m_inactiveBelow && m_items[m_brackets.back()].delim == QLatin1Char('['))
            m_brackets.removeLast();
        m_inactiveBelow = std::min(m_inactiveBelow, m_brackets.size());
        if (m_brackets.isEmpty()) {
            addText(QStringLiteral("]"));
            return i + 1;
        }
        const int openerIndex = m_brackets.back();
        const auto link = inlineLink(i + 1);
        if (!link) {
            m_brackets.removeLast();
            addText(QStringLiteral("]"));
            return i + 1;
        }
        m_brackets.removeLast();
        m_inactiveBelow = std::min(m_inactiveBelow, m_brackets.size());
        processEmphasis(openerIndex);
        Item& opener = m_items[openerIndex];
        const bool image = opener.delim == QLatin1Char('!');
        opener.delim = QChar();
        opener.count = 0;
        opener.text.clear();
        if (!image) {
            for (int k = openerIndex + 1; k < m_items.size(); ++k) {
                if (!m_items[k].link)
                    m_items[k].link = link->first;
            }
            // No links inside links: earlier link openers become text.
            m_inactiveBelow = m_brackets.size();
        }
        return link->second;
    }

    // CommonMark's delimiter processing, with the openers' lower bounds that keep it linear.
    void processEmphasis(int bottom)
    {
        // m_delims holds item indexes in ascending order.
        const auto split = std::upper_bound(m_delims.begin(), m_delims.end(), bottom);
        const QList<int> stack(split, m_delims.end());
        m_delims.erase(split, m_delims.end());
        const int n = int(stack.size());
        QList<int> prev(n), next(n);
        for (int k = 0; k < n; ++k) {
            prev[k] = k - 1;
            next[k] = k + 1;
        }
        int openersBottom[3][2][3];
        for (auto& a : openersBottom)
            for (auto& b : a)
                for (int& c : b)
                    c = -1;
        auto charIndex = [](QChar c) { return c == QLatin1Char('*') ? 0 : c == QLatin1Char('_') ? 1 : 2; };
        for (int ci = 0; ci < n; ci = next[ci]) {
            Item* closer = &m_items[stack[ci]];
            if (!closer->canClose || closer->count == 0)
                continue;
            int& lowerBound = openersBottom[charIndex(closer->delim)][closer->canOpen ? 1 : 0][closer->original % 3];
            while (closer->count > 0) {
                int found = -1;
                for (int oi = prev[ci]; oi > lowerBound && oi >= 0; oi = prev[oi]) {
                    Item& opener = m_items[stack[oi]];
                    if (opener.delim != closer->delim || !opener.canOpen || opener.count == 0)
                        continue;
                    if (closer->delim == QLatin1Char('~')) {
                        if (opener.count != closer->count)
                            continue;
                    } else if ((opener.canClose || closer->canOpen) && (opener.original + closer->original) % 3 == 0
                               && !(opener.original % 3 == 0 && closer->original % 3 == 0)) {
                        continue;
                    }
                    found = oi;
                    break;
                }
                if (found < 0) {
                    lowerBound = prev[ci];
                    break;
                }
                Item& opener = m_items[stack[found]];
                int use = 1;
                if (closer->delim == QLatin1Char('~'))
                    use = closer->count;
                else if (opener.count >= 2 && closer->count >= 2)
                    use = 2;
                if (stack[found] + 1 < stack[ci]) {
                    Item& first = m_items[stack[found] + 1];
                    Item& end = m_items[stack[ci]];
                    if (closer->delim == QLatin1Char('~')) {
                        ++first.strike;
                        --end.strike;
                    } else if (use == 2) {
                        ++first.strong;
                        --end.strong;
                    } else {
                        ++first.emph;
                        --end.emph;
                    }
                }
                opener.count -= use;
                closer->count -= use;
                // Delimiters between the pair can no longer match: unlink them.
                next[found] = ci;
                prev[ci] = found;
                if (opener.count == 0) {
                    const int before = prev[found];
                    prev[ci] = before;
                    if (before >= 0)
                        next[before] = ci;
                }
            }
        }
    }

    const QString& m_s;
    Occurrences m_doubleQuotes, m_singleQuotes, m_closingParens, m_closingAngles, m_openingAngles, m_lineFeeds, m_commentEnds;
    qsizetype m_lastLoneSurrogate = -1;
    QList<Item> m_items;
    QList<int> m_delims;
    QList<int> m_brackets;
    qsizetype m_inactiveBelow = 0;
    std::vector<std::pair<qsizetype, qsizetype>> m_backtickRuns; // (length, start), sorted
    bool m_backtickRunsBuilt = false;
};

} // namespace

QList<MarkdownInlineReader::Run> MarkdownInlineReader::read(const QString& text)
{
    return Reader(text).run();
}

} // namespace tev
