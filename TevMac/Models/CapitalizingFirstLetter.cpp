#include "TevMac/Models/CapitalizingFirstLetter.h"

#include <QTextBoundaryFinder>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tev {

QString capitalizingFirstLetter(const QString& text, const Locale& locale)
{
    if (text.isEmpty())
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    const qsizetype firstLength = end > 0 ? end : text.size();
    const QString first = text.left(firstLength);
    icu::UnicodeString upper(reinterpret_cast<const UChar*>(first.utf16()), int32_t(first.size()));
    upper.toUpper(icu::Locale(locale.icuName().c_str()));
    return QString(reinterpret_cast<const QChar*>(upper.getBuffer()), upper.length()) + text.mid(firstLength);
}

} // namespace tev
