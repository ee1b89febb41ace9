#include "TevMac/RichText/AttributedLine.h"

#include <QTextList>

namespace tev {

AttributedLine AttributedLine::fromBlock(const QTextBlock& block)
{
    AttributedLine line;
    line.text = block.text();
    line.paragraphStyle = block.blockFormat();
    if (QTextList* list = block.textList())
        line.list = list->format();
    const int base = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.length() == 0)
            continue;
        const int start = fragment.position() - base;
        if (!line.runs.isEmpty() && line.runs.back().format == fragment.charFormat()
            && line.runs.back().start + line.runs.back().length == start) {
            line.runs.back().length += fragment.length();
            continue;
        }
        line.runs.append(TextRun{start, fragment.length(), fragment.charFormat()});
    }
    return line;
}

QTextCharFormat AttributedLine::formatAt(int position) const
{
    for (const TextRun& r : runs) {
        if (position >= r.start && position < r.start + r.length)
            return r.format;
    }
    return {};
}

QList<TextRun> AttributedLine::runsFrom(int from) const
{
    QList<TextRun> out;
    for (const TextRun& r : runs) {
        const int end = r.start + r.length;
        if (end <= from)
            continue;
        const int start = std::max(r.start, from);
        out.append(TextRun{start, end - start, r.format});
    }
    return out;
}

} // namespace tev
