#include "TevMac/Day/EntryLines.h"

#include "TevMac/Day/MacEventDraft.h"
#include "TevMac/Models/GroceryLogic.h"

namespace tev {

namespace {

bool entryIsRuleLine(const QString& line)
{
    static const QString separators = QStringLiteral("-*_=\u2013\u2014\u2022");
    for (const QChar c : line)
        if (!separators.contains(c) && !c.isSpace())
            return false;
    return true;
}

} // namespace

bool holdsLineBreak(const QString& text)
{
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    return false;
}

QStringList splitEntryLines(const QString& text)
{
    QStringList entries;
    const QString normalised = normalizingLineBreaks(text);
    for (QStringView line : QStringView(normalised).split(u'\n')) {
        const QString cleaned = GroceryLogic::cleanPastedItem(line.toString());
        if (!cleaned.isEmpty() && !entryIsRuleLine(cleaned))
            entries.append(cleaned);
    }
    return entries;
}

void entryLineChange(const QString& text, const std::function<void(const QString&)>& setText,
                     const std::function<void(const QStringList&)>& onLines)
{
    if (!holdsLineBreak(text))
        return;
    const QStringList entries = splitEntryLines(text);
    if (entries.size() >= 2) {
        onLines(entries);
        return;
    }
    setText(normalizingLineBreaks(text).replace(u'\n', u' '));
}

} // namespace tev
