#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tev {

// A one-line snippet under a note row: text ahead of the match, the match as written, text
// behind it.
struct NoteMatchContext {
    QString before;
    QString match;
    QString after;
    bool operator==(const NoteMatchContext&) const = default;
};

// How notes are searched: texts are compared after straightening typographic quotes and
// folding case, diacritics and width in the current locale.
namespace NoteSearchText {

// U+2018, U+2019, U+201C, U+201D or U+02BC.
bool containsTypographicQuote(const QString& text);
// Curly single quotes and U+02BC become "'", curly double quotes '"'; one unit for one.
QString straighteningQuotes(const QString& text);
// Straightened when needed, then folded in the current locale.
QString searchFolded(const QString& text);

// The terms of a query: words, and phrases between double quotes (straight or curly, any of
// them opens and closes); inner white space of a phrase collapses to one space.
QStringList searchTerms(const QString& query);
// True for no terms; stops at the first missing one.
bool containsEveryTerm(const QString& folded, const QStringList& foldedTerms);
// The body of an index text "<title> <body>"; none when there is no body after the title.
std::optional<QString> bodyText(const QString& raw, const QString& title);
// Snippet around the earliest (then longest) match of any term in the body, `leading` units
// of lead and `trailing` units of trail, cut at white space, with ellipses where cut.
std::optional<NoteMatchContext> matchContext(const QString& body, const QStringList& terms, int leading, int trailing);
// The text of [location, location + length) with every run of white space as one space.
QString collapsingWhitespace(const QString& text, qsizetype location, qsizetype length);

} // namespace NoteSearchText
} // namespace tev
