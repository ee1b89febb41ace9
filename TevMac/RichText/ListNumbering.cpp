#include "TevMac/RichText/ListNumbering.h"

#include <algorithm>

namespace tev {

QList<int> listNumbers(const QList<Block>& blocks, int upTo)
{
    const int count = std::clamp(upTo, 0, int(blocks.size()));
    QList<int> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(listOrdinal(i, blocks));
    return out;
}

int listOrdinal(int position, const QList<Block>& blocks)
{
    if (position <= 0 || position >= blocks.size())
        return 1;
    const Block& block = blocks[position];
    if (block.type != BlockType::numberedList)
        return 1;
    int ordinal = 1;
    for (int j = position - 1; j >= 0; --j) {
        const Block& b = blocks[j];
        if (b.indent > block.indent)
            continue;
        if (b.indent < block.indent || b.type != BlockType::numberedList)
            break;
        ++ordinal;
    }
    return ordinal;
}

QString listLetters(qint64 ordinal)
{
    if (ordinal < 1)
        return QString::number(ordinal);
    QString out;
    qint64 n = ordinal;
    while (n > 0) {
        const qint64 r = (n - 1) % 26;
        out.prepend(QChar(char16_t(u'a' + r)));
        n = (n - 1) / 26;
    }
    return out;
}

QString romanNumeral(qint64 ordinal)
{
    if (ordinal < 1 || ordinal > 3999)
        return QString::number(ordinal);
    static const std::pair<int, const char*> pairs[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                        {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                        {5, "v"},    {4, "iv"},   {1, "i"}};
    QString out;
    qint64 n = ordinal;
    for (const auto& [value, text] : pairs) {
        while (n >= value) {
            out += QLatin1String(text);
            n -= value;
        }
    }
    return out;
}

QString listNumberMarker(qint64 ordinal, qint64 level)
{
    switch (level % 3) {
    case 2: return romanNumeral(ordinal) + QLatin1Char('.');
    case 1: return listLetters(ordinal) + QLatin1Char('.');
    default: return QString::number(ordinal) + QLatin1Char('.');
    }
}

} // namespace tev
