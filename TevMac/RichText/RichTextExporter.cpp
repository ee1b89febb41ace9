#include "TevMac/RichText/RichTextExporter.h"

#include "TevMac/RichText/ListNumbering.h"

#include <QCoreApplication>
#include <algorithm>

namespace tev {

namespace {

QString trimmedTitle(const QString& title) { return title.trimmed(); }

QString spaces(std::int64_t indent) { return QString(int(std::max<std::int64_t>(indent, 0)) * 4, QLatin1Char(' ')); }

QString fence(const QStringList& lines)
{
    return QStringLiteral("```\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n```");
}

} // namespace

QString RichTextExporter::untitledNoteName()
{
    static const QString name = QCoreApplication::translate(
        "Share/export name for a note that has no title (also the PDF file name)", "Note");
    return name;
}

QString RichTextExporter::inlineMarkdown(const InlineSpan& span)
{
    if (span.text.isEmpty())
        return {};
    if (span.styles.contains(InlineStyle::code)) {
        QString core = QLatin1Char('`') + span.text + QLatin1Char('`');
        if (span.linkURL)
            core = QLatin1Char('[') + core + QStringLiteral("](") + span.linkURL->absoluteString() + QLatin1Char(')');
        return core;
    }
    const QString& t = span.text;
    int start = 0;
    while (start < t.size() && t[start].isSpace())
        ++start;
    if (start == t.size())
        return t;
    int end = int(t.size());
    while (end > start && t[end - 1].isSpace())
        --end;
    QString core = t.mid(start, end - start);
    if (span.linkURL)
        core = QLatin1Char('[') + core + QStringLiteral("](") + span.linkURL->absoluteString() + QLatin1Char(')');
    if (span.styles.contains(InlineStyle::bold))
        core = QStringLiteral("**") + core + QStringLiteral("**");
    if (span.styles.contains(InlineStyle::italic))
        core = QLatin1Char('*') + core + QLatin1Char('*');
    if (span.styles.contains(InlineStyle::strikethrough))
        core = QStringLiteral("~~") + core + QStringLiteral("~~");
    if (span.styles.contains(InlineStyle::underline))
        core = QStringLiteral("<u>") + core + QStringLiteral("</u>");
    if (span.styles.contains(InlineStyle::highlight))
        core = QStringLiteral("<mark>") + core + QStringLiteral("</mark>");
    return t.left(start) + core + t.mid(end);
}

QString RichTextExporter::inlineMarkdown(const QList<InlineSpan>& spans)
{
    QString out;
    for (const InlineSpan& s : spans)
        out += inlineMarkdown(s);
    return out;
}

QString RichTextExporter::markdown(const QString& title, const RichTextDocument& document, int baseHeadingLevel,
                                   const std::optional<QList<int>>& listNumbers)
{
    const int b = std::max(baseHeadingLevel, 1);
    const QString titleMarks(std::min(b, 6), QLatin1Char('#'));
    const QString headingMarks(std::min(b + 1, 6), QLatin1Char('#'));

    QList<std::pair<QString, ChunkKind>> chunks;
    const QString t = trimmedTitle(title);
    if (!t.isEmpty())
        chunks.append({titleMarks + QLatin1Char(' ') + t, ChunkKind::standalone});

    std::optional<QStringList> pendingCode;
    auto flush = [&] {
        if (pendingCode) {
            chunks.append({fence(*pendingCode), ChunkKind::standalone});
            pendingCode.reset();
        }
    };
    const QList<Block>& blocks = document.blocks;
    for (int i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        if (block.type == BlockType::codeBlock) {
            if (!pendingCode)
                pendingCode = QStringList{};
            pendingCode->append(block.text());
            continue;
        }
        flush();
        const QString inline_ = inlineMarkdown(block.spans);
        const QString prefix = spaces(block.indent);
        switch (block.type) {
        case BlockType::paragraph:
            if (block.textStyle == TextStyle::title)
                chunks.append({titleMarks + QLatin1Char(' ') + inline_, ChunkKind::standalone});
            else if (block.textStyle == TextStyle::heading)
                chunks.append({headingMarks + QLatin1Char(' ') + inline_, ChunkKind::standalone});
            else
                chunks.append({inline_, ChunkKind::standalone});
            break;
        case BlockType::checklist:
            chunks.append({prefix + QStringLiteral("- ") + (block.metadata.isChecked.value_or(false) ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                               + QLatin1Char(' ') + inline_,
                           ChunkKind::listItem});
            break;
        case BlockType::bulletList: chunks.append({prefix + QStringLiteral("- ") + inline_, ChunkKind::listItem}); break;
        case BlockType::numberedList: {
            int ordinal = 0;
            if (listNumbers && i < listNumbers->size())
                ordinal = (*listNumbers)[i];
            else
                ordinal = listOrdinal(i, blocks);
            chunks.append({prefix + QString::number(ordinal) + QStringLiteral(". ") + inline_, ChunkKind::listItem});
            break;
        }
        case BlockType::blockQuote: chunks.append({QStringLiteral("> ") + inline_, ChunkKind::quoteLine}); break;
        case BlockType::divider: chunks.append({QStringLiteral("---"), ChunkKind::standalone}); break;
        case BlockType::codeBlock: break;
        }
    }
    flush();

    QString out;
    for (int i = 0; i < chunks.size(); ++i) {
        if (i > 0) {
            const ChunkKind a = chunks[i - 1].second;
            const ChunkKind c = chunks[i].second;
            const bool tight = a == c && (a == ChunkKind::listItem || a == ChunkKind::quoteLine);
            out += tight ? QStringLiteral("\n") : QStringLiteral("\n\n");
        }
        out += chunks[i].first;
    }
    return out;
}

std::optional<QString> RichTextExporter::listMarker(const Block& block, int listNumber)
{
    const std::int64_t level = std::max<std::int64_t>(block.indent, 0);
    switch (block.type) {
    case BlockType::checklist: return block.metadata.isChecked.value_or(false) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
    case BlockType::bulletList: {
        static const char16_t glyphs[] = {u'\u2022', u'\u25E6', u'\u25AA'};
        return QString(QChar(glyphs[level % 3]));
    }
    case BlockType::numberedList: return listNumberMarker(listNumber, block.indent);
    case BlockType::blockQuote: return QStringLiteral(">");
    default: return std::nullopt;
    }
}

QString RichTextExporter::plainTextLine(const Block& block, int listNumber)
{
    if (block.type == BlockType::divider)
        return QStringLiteral("---");
    if (block.type == BlockType::codeBlock)
        return block.text();
    const QString text = block.text();
    const auto marker = listMarker(block, listNumber);
    if (!marker && text.isEmpty())
        return {};
    QString line = block.supportsIndent() ? spaces(block.indent) : QString();
    if (marker)
        line += *marker + QLatin1Char(' ');
    return line + text;
}

QString RichTextExporter::plainText(const QList<Block>& blocks, const std::optional<QList<int>>& listNumbers)
{
    const QList<int> numbers = listNumbers ? *listNumbers : tev::listNumbers(blocks, int(blocks.size()));
    QStringList lines;
    lines.reserve(blocks.size());
    for (int i = 0; i < blocks.size(); ++i)
        lines.append(plainTextLine(blocks[i], i < numbers.size() ? numbers[i] : 1));
    return lines.join(QLatin1Char('\n'));
}

QString RichTextExporter::plainText(const QString& title, const RichTextDocument& document)
{
    const QString t = trimmedTitle(title);
    const QString body = plainText(document.blocks);
    if (!t.isEmpty() && !body.isEmpty())
        return t + QStringLiteral("\n\n") + body;
    return t.isEmpty() ? body : t;
}

QString NoteTextExport::text() const
{
    if (format == Format::markdown)
        return RichTextExporter::markdown(title, document, 1);
    return RichTextExporter::plainText(title, document);
}

QString noteExportName(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (QChar c : title) {
        // Separators, NUL and other control characters cannot be part of a file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) || c.category() == QChar::Other_Control)
            name += QLatin1Char(' ');
        else
            name += c;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    if (name.isEmpty())
        return RichTextExporter::untitledNoteName();
    return name;
}

} // namespace tev

