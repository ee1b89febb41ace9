#include "TevMac/RichText/MarkdownInlineReader.h"

#include "TevMac/RichText/HTMLPasteImporter.h"

#include <QRegularExpression>
#include <algorithm>

namespace tev {

namespace {

struct Item {
    QString text;
    bool code = false;
    bool html = false;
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

class Reader {
public:
    explicit Reader(const QString& s) : m_s(s) {}

    QList<MarkdownInlineReader::Run> run()
    {
        scan();
        processEmphasis(-1);
        QList<MarkdownInlineReader::Run> out;
        for (const Item& it : m_items) {
            MarkdownInlineReader::Run r;
            if (!it.delim.isNull())
                r.text = QString(it.count, it.delim == QLatin1Char('!') ? QLatin1Char('[') : it.delim);
            else
                r.text = it.text;
            if (it.delim == QLatin1Char('!'))
                r.text = QStringLiteral("![");
            if (r.text.isEmpty())
                continue;
            r.strong = it.strong > 0;
            r.emphasized = it.emph > 0;
            r.strikethrough = it.strike > 0;
            r.code = it.code;
            r.inlineHTML = it.html;
            r.link = it.link;
            out.append(r);
        }
        return out;
    }

private:
    void addText(const QString& t)
    {
        if (!m_items.isEmpty() && m_items.back().delim.isNull() && !m_items.back().code && !m_items.back().html
            && !m_items.back().link && m_items.back().strong == 0 && m_items.back().emph == 0 && m_items.back().strike == 0) {
            m_items.back().text += t;
            return;
        }
        Item it;
        it.text = t;
        m_items.append(it);
    }

    QChar at(qsizetype i) const { return (i >= 0 && i < m_s.size()) ? m_s[i] : QChar(QLatin1Char(' ')); }

    void scan()
    {
        qsizetype i = 0;
        const qsizetype n = m_s.size();
        while (i < n) {
            const QChar c = m_s[i];
            if (c == QLatin1Char('\\') && i + 1 < n && isAsciiPunct(m_s[i + 1])) {
                Item it;
                it.text = QString(m_s[i + 1]);
                m_items.append(it); // an escaped character never joins a delimiter run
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
                m_items.append(it);
                i = j;
                continue;
            }
            if (c == QLatin1Char('!') && at(i + 1) == QLatin1Char('[') && i + 1 < n) {
                Item it;
                it.delim = QLatin1Char('!');
                it.count = 2;
                m_brackets.append(int(m_items.size()));
                m_items.append(it);
                i += 2;
                continue;
            }
            if (c == QLatin1Char('[')) {
                Item it;
                it.delim = QLatin1Char('[');
                it.count = 1;
                m_brackets.append(int(m_items.size()));
                m_items.append(it);
                ++i;
                continue;
            }
            if (c == QLatin1Char(']')) {
                i = closeBracket(i);
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && !QStringView(u"\\`<*_~![]").contains(m_s[j]))
                ++j;
            addText(HTMLPasteImporter::decodeEntities(m_s.mid(i, j - i)));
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
        qsizetype k = j;
        while (k < n) {
            if (m_s[k] != QLatin1Char('`')) {
                ++k;
                continue;
            }
            qsizetype e = k;
            while (e < n && m_s[e] == QLatin1Char('`'))
                ++e;
            if (e - k == len) {
                QString content = m_s.mid(j, k - j);
                content.replace(QLatin1Char('\n'), QLatin1Char(' '));
                const bool allSpace = std::all_of(content.begin(), content.end(), [](QChar c) { return c == QLatin1Char(' '); });
                if (content.size() >= 2 && content.front() == QLatin1Char(' ') && content.back() == QLatin1Char(' ') && !allSpace)
                    content = content.mid(1, content.size() - 2);
                Item it;
                it.text = content;
                it.code = true;
                m_items.append(it);
                return e;
            }
            k = e;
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
        static const QRegularExpression html(QStringLiteral(
            "\\G(?:<[A-Za-z][A-Za-z0-9\\-]*(?:\\s+[A-Za-z_:][A-Za-z0-9_.:\\-]*(?:\\s*=\\s*(?:[^\\s\"'=<>`]+|'[^']*'|\"[^\"]*\"))?)*\\s*/?>"
            "|</[A-Za-z][A-Za-z0-9\\-]*\\s*>|<!--(?:.*?)-->)"));
        if (auto m = autolink.match(m_s, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption); m.hasMatch()) {
            Item it;
            it.text = m.captured(1);
            it.link = m.captured(1);
            m_items.append(it);
            return m.capturedEnd();
        }
        if (auto m = email.match(m_s, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption); m.hasMatch()) {
            Item it;
            it.text = m.captured(1);
            it.link = QStringLiteral("mailto:") + m.captured(1);
            m_items.append(it);
            return m.capturedEnd();
        }
        if (auto m = html.match(m_s, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption); m.hasMatch()) {
            Item it;
            it.text = m.captured(0);
            it.html = true;
            m_items.append(it);
            return m.capturedEnd();
        }
        return i;
    }

    // Reads "(destination 'title')" at `i`; the destination and the position after ")".
    std::optional<std::pair<QString, qsizetype>> inlineLink(qsizetype i) const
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
            const qsizetype close = m_s.indexOf(QLatin1Char('>'), k + 1);
            if (close < 0)
                return std::nullopt;
            dest = m_s.mid(k + 1, close - k - 1);
            if (dest.contains(QLatin1Char('<')) || dest.contains(QLatin1Char('\n')))
                return std::nullopt;
            k = close + 1;
        } else {
            int depth = 0;
            const qsizetype start = k;
            while (k < n) {
                const QChar c = m_s[k];
                if (c == QLatin1Char('\\') && k + 1 < n && isAsciiPunct(m_s[k + 1])) {
                    dest += m_s[k + 1];
                    k += 2;
                    continue;
                }
                if (c.isSpace() || c.unicode() < 0x20)
                    break;
                if (c == QLatin1Char('('))
                    ++depth;
                if (c == QLatin1Char(')')) {
                    if (depth == 0)
                        break;
                    --depth;
                }
                dest += c;
                ++k;
            }
            if (depth != 0 || (k == start && (k >= n || m_s[k] != QLatin1Char(')'))))
                return std::nullopt;
        }
        skipSpace();
        if (k < n && (m_s[k] == QLatin1Char('"') || m_s[k] == QLatin1Char('\'') || m_s[k] == QLatin1Char('('))) {
            const QChar open = m_s[k];
            const QChar close = open == QLatin1Char('(') ? QLatin1Char(')') : open;
            const qsizetype end = m_s.indexOf(close, k + 1);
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
            // No links inside links: earlier openers become text.
            for (int b : m_brackets) {
                if (m_items[b].delim == QLatin1Char('['))
                    m_items[b].canOpen = false;
            }
            m_brackets.erase(std::remove_if(m_brackets.begin(), m_brackets.end(),
                                            [&](int b) { return m_items[b].delim == QLatin1Char('['); }),
                             m_brackets.end());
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
                for (int k = stack[found] + 1; k < stack[ci]; ++k) {
                    Item& it = m_items[k];
                    if (closer->delim == QLatin1Char('~'))
                        ++it.strike;
                    else if (use == 2)
                        ++it.strong;
                    else
                        ++it.emph;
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
    QList<Item> m_items;
    QList<int> m_delims;
    QList<int> m_brackets;
};

} // namespace

QList<MarkdownInlineReader::Run> MarkdownInlineReader::read(const QString& text)
{
    return Reader(text).run();
}

} // namespace tev
