#pragma once

#include <QString>
#include <QStringView>

namespace tev {

// Rules for addresses a person types (links, e-mail addresses, account fields).

// The text with every whitespace character removed, wherever it stands: spaces, tabs,
// line breaks and the other Unicode whitespace.
QString removingWhitespace(QStringView text);

// One "@" with a non-empty local part before it; a domain holding "." that neither begins
// nor ends with one; and no "/", "?", "#", ":" or whitespace anywhere.
bool looksLikeEmailAddress(QStringView text);

} // namespace tev
