#include "TevMac/Notes/NoteSearchText.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TextFolding.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace tev::NoteSearchText {

namespace {

bool searchTextIsSpace(QChar c)
{
    return c.isSpace();
}

bool searchTextIsSpaceAt(const QString& text, qsizetype start, qsizetype end)
{
    // A grapheme is white space when its first scalar is.
    const char32_t scalar = QChar::isHighSurrogate(text[start].unicode()) && start + 1 < end
                                ? QChar::surrogateToUcs4(text[start], text[start + 1])
                                : text[start].unicode();
    return QChar::isSpace(scalar);
}

bool searchTextIsDoubleQuote(const QString& text, qsizetype start, qsizetype end)
{
    if (end - start != 1)
        return false;
    const char16_t c = text[start].unicode();
    return c == u'"' || c == u'\u201C' || c == u'\u201D';
}

// Start of the composed character sequence that holds `position`.
qsizetype searchTextComposedStart(const QString& text, qsizetype position)
{
    if (position <= 0)
        return 0;
    if (position >= text.size())
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    return finder.toPreviousBoundary();
}

// End of the composed character sequence that holds `index`.
qsizetype searchTextComposedEnd(const QString& text, qsizetype index)
{
    if (index < 0)
        return 0;
    if (index >= text.size())
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(searchTextComposedStart(text, index));
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? text.size() : next;
}

} // namespace

bool containsTypographicQuote(const QString& text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x02BC: return true;
        default: break;
        }
    }
    return false;
}

QString straighteningQuotes(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019:
        case 0x02BC: c = QLatin1Char('\''); break;
        case 0x201C:
        case 0x201D: c = QLatin1Char('"'); break;
        default: break;
        }
    }
    return out;
}

QString searchFolded(const QString& text)
{
    const QString straight = containsTypographicQuote(text) ? straighteningQuotes(text) : text;
    return foldedForComparison(straight, allFoldingOptions, Locale::current());
}

QStringList searchTerms(const QString& query)
{
    QStringList terms;
    QString buffer;
    bool quoted = false;
    const auto endTerm = [&] {
        const QString joined = buffer.simplified();
        // simplified() splits at the same white space and joins with one space.
        if (!joined.isEmpty())
            terms.append(joined);
        buffer.clear();
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, query);
    qsizetype start = 0;
    while (start < query.size()) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        if (end < 0 || end <= start)
            end = query.size();
        if (searchTextIsDoubleQuote(query, start, end)) {
            endTerm();
            quoted = !quoted;
        } else if (!searchTextIsSpaceAt(query, start, end) || quoted) {
            buffer += query.mid(start, end - start);
        } else {
            endTerm();
        }
        start = end;
    }
    endTerm();
    return terms;
}

bool containsEveryTerm(const QString& folded, const QStringList& foldedTerms)
{
    for (const QString& term : foldedTerms) {
        if (!folded.contains(term))
            return false;
    }
    return true;
}

std::optional<QString> bodyText(const QString& raw, const QString& title)
{
    const qsizetype n = title.size();
    if (raw.size() <= n + 1 || !raw.startsWith(title) || raw[n] != QLatin1Char(' '))
        return std::nullopt;
    return raw.mid(n + 1);
}

QString collapsingWhitespace(const QString& text, qsizetype location, qsizetype length)
{
    QString out;
    out.reserve(length);
    bool inRun = false;
    for (qsizetype i = location; i < location + length && i < text.size(); ++i) {
        if (searchTextIsSpace(text[i])) {
            if (!inRun)
                out += QLatin1Char(' ');
            inRun = true;
        } else {
            out += text[i];
            inRun = false;
        }
    }
    return out;
}

std::optional<NoteMatchContext> matchContext(const QString& body, const QStringList& terms, int leading, int trailing)
{
    const QString searchCopy = containsTypographicQuote(body) ? straighteningQuotes(body) : body;
    std::optional<TextRange> best;
    for (const QString& term : terms) {
        if (term.isEmpty())
            continue;
        const QString needle = containsTypographicQuote(term) ? straighteningQuotes(term) : term;
        const auto found = rangeOfFolded(needle, searchCopy, 0, allFoldingOptions, std::nullopt);
        if (!found)
            continue;
        if (!best || found->location < best->location
            || (found->location == best->location && found->length > best->length))
            best = found;
    }
    if (!best)
        return std::nullopt;
    const qsizetype L = best->location;
    const qsizetype E = best->end();
    const qsizetype T = body.size();
    const qsizetype lead = std::max(0, leading);
    const qsizetype trail = std::max(0, trailing);

    qsizetype S = 0;
    if (L - lead >= 1) {
        qsizetype p = L - lead;
        for (qsizetype i = L - lead; i < L; ++i) {
            if (searchTextIsSpace(body[i])) {
                p = i + 1;
                break;
            }
        }
        S = std::min(L, searchTextComposedStart(body, p));
    }
    qsizetype F = std::min(E + trail, T);
    if (F < T && E < F) {
        qsizetype G = F;
        for (qsizetype i = F - 1; i >= E; --i) {
            if (searchTextIsSpace(body[i])) {
                if (i > E)
                    G = i;
                break;
            }
        }
        F = std::max(G, searchTextComposedEnd(body, G - 1));
    }
    NoteMatchContext context{collapsingWhitespace(body, S, L - S), collapsingWhitespace(body, L, E - L),
                             collapsingWhitespace(body, E, F - E)};
    if (context.before.startsWith(QLatin1Char(' ')))
        context.before.remove(0, 1);
    if (context.after.endsWith(QLatin1Char(' ')))
        context.after.chop(1);
    if (S >= 1)
        context.before.prepend(QChar(0x2026));
    if (F < T)
        context.after.append(QChar(0x2026));
    return context;
}

} // namespace tev::NoteSearchText
