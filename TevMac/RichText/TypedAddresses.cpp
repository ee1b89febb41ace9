#include "TevMac/RichText/TypedAddresses.h"

namespace tev {

namespace {
// Unicode White_Space: the separators, tab to carriage return and U+0085.
bool isWhitespaceUnit(char32_t c) { return QChar::isSpace(c); }
} // namespace

QString removingWhitespace(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (!isWhitespaceUnit(c.unicode()))
            out += c;
    }
    return out;
}

bool looksLikeEmailAddress(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    const QStringView domain = text.sliced(at + 1);
    if (!domain.contains(u'.') || domain.startsWith(u'.') || domain.endsWith(u'.'))
        return false;
    for (QChar c : text) {
        if (c == u'/' || c == u'?' || c == u'#' || c == u':' || isWhitespaceUnit(c.unicode()))
            return false;
    }
    return true;
}

} // namespace tev
