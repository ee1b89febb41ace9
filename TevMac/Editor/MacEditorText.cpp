#include "TevMac/Editor/MacEditorText.h"

#include <QTextBlock>
#include <QTextDocument>

namespace tev {

int MacEditorText::length() const
{
    if (m_document)
        return std::max(0, m_document->characterCount() - 1);
    return int(m_text.size());
}

QChar MacEditorText::at(int i) const
{
    if (m_document) {
        const QChar c = m_document->characterAt(i);
        return c == QChar::ParagraphSeparator ? QLatin1Char('\n') : c;
    }
    return m_text.at(i);
}

bool MacEditorText::endsWithNewline() const
{
    const int n = length();
    return n > 0 && at(n - 1) == QLatin1Char('\n');
}

MacEditorText::Span MacEditorText::lineSpan(int p) const
{
    const int n = length();
    p = std::clamp(p, 0, n);
    if (m_document) {
        const QTextBlock block = m_document->findBlock(p);
        if (!block.isValid())
            return {0, n};
        const int start = block.position();
        const int end = block.next().isValid() ? start + block.length() : n;
        return {start, std::min(end, n)};
    }
    const qsizetype before = p > 0 ? m_text.lastIndexOf(QLatin1Char('\n'), p - 1) : -1;
    const qsizetype after = m_text.indexOf(QLatin1Char('\n'), p);
    return {int(before + 1), after < 0 ? n : int(after + 1)};
}

QString MacEditorText::slice(int from, int to) const
{
    const int n = length();
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    if (!m_document)
        return m_text.sliced(from, to - from).toString();
    QString out;
    out.reserve(to - from);
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const int start = block.position();
        const QString text = block.text();
        const int a = std::max(from, start) - start;
        const int b = std::min(to, start + int(text.size())) - start;
        if (b > a)
            out += QStringView(text).sliced(a, b - a);
        if (start + text.size() < to && block.next().isValid())
            out += QLatin1Char('\n');
    }
    return out;
}

QString MacEditorText::lineText(Span span) const
{
    if (m_document) {
        const QTextBlock block = m_document->findBlock(span.start);
        QString text = block.isValid() ? block.text() : QString();
        if (text.endsWith(QLatin1Char('\r')) && block.next().isValid())
            text.chop(1);
        return text;
    }
    QStringView line = m_text.sliced(span.start, span.end - span.start);
    if (line.endsWith(QLatin1Char('\n'))) {
        line.chop(1);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return line.toString();
}

int MacEditorText::blockIndex(int lineStart) const
{
    if (m_document) {
        const QTextBlock block = m_document->findBlock(std::clamp(lineStart, 0, length()));
        return block.isValid() ? block.blockNumber() : 0;
    }
    return int(m_text.first(std::clamp(lineStart, 0, int(m_text.size()))).count(QLatin1Char('\n')));
}

std::optional<QTextCharFormat> MacEditorText::storedFormat(int position) const
{
    if (!m_document || position < 0 || position >= length())
        return std::nullopt;
    const QTextBlock block = m_document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    return std::nullopt;
}

} // namespace tev
