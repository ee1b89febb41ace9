#include "TevMac/RichText/RichTextPaster.h"

#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/MarkdownParser.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QMap>
#include <QRegularExpression>
#include <QTextBlock>
#include <cmath>

namespace tev {

namespace {

constexpr double defaultPointSize = 17;

double pointSizeAt(const AttributedLine& line, int position)
{
    const QTextCharFormat f = line.formatAt(position);
    return f.fontPointSize() > 0 ? f.fontPointSize() : defaultPointSize;
}

bool isNumberedStyle(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: return true;
    default: return false;
    }
}

bool wholyBold(const AttributedLine& line)
{
    bool any = false;
    for (const TextRun& r : line.runs) {
        if (line.text.mid(r.start, r.length).trimmed().isEmpty())
            continue;
        any = true;
        if (!hasFont(r.format) || !isBold(r.format))
            return false;
    }
    return any;
}

QList<InlineSpan> spansFrom(const AttributedLine& line, int from)
{
    QList<InlineSpan> out;
    for (const TextRun& r : line.runsFrom(from)) {
        if (auto s = RichTextPaster::span(line.text.mid(r.start, r.length), r.format))
            out.append(*s);
    }
    return out;
}

} // namespace

std::optional<std::pair<bool, int>> RichTextPaster::checkboxPrefix(const QString& text, bool inListItem)
{
    struct Marker {
        const char16_t* text;
        bool checked;
        bool always;
    };
    static const Marker markers[] = {{u"\u2610", false, true}, {u"\u2611", true, true},  {u"\u2612", true, true},
                                     {u"\u2713", true, false}, {u"\u2714", true, false}, {u"[ ]", false, false},
                                     {u"[x]", true, false},    {u"[X]", true, false}};
    for (const Marker& m : markers) {
        if (!m.always && !inListItem)
            continue;
        const QStringView marker(m.text);
        if (!QStringView(text).startsWith(marker))
            continue;
        qsizetype pos = marker.size();
        if (pos < text.size() && (text[pos] == QChar(0xFE0E) || text[pos] == QChar(0xFE0F)))
            ++pos;
        if (pos < text.size() && (text[pos] == QLatin1Char('\t') || text[pos] == QLatin1Char(' ') || text[pos] == QChar(0xA0)))
            return std::make_pair(m.checked, int(pos + 1));
        return std::nullopt;
    }
    return std::nullopt;
}

bool RichTextPaster::isCodeOnlyParagraph(const Block& block)
{
    if (block.type != BlockType::paragraph || block.textStyle != TextStyle::body || block.spans.isEmpty())
        return false;
    return std::all_of(block.spans.begin(), block.spans.end(), [](const InlineSpan& s) { return s.styles.contains(InlineStyle::code); });
}

QList<Block> RichTextPaster::mergeCodeRuns(const QList<Block>& blocks, const QList<std::optional<bool>>& flags)
{
    if (flags.size() != blocks.size() || flags.isEmpty())
        return blocks;
    QList<Block> out = blocks;
    qsizetype i = 0;
    while (i < out.size()) {
        if (!flags[i].value_or(false)) {
            ++i;
            continue;
        }
        qsizetype last = i;
        int trues = 0;
        for (qsizetype j = i; j < flags.size(); ++j) {
            if (!flags[j])
                continue;
            if (!*flags[j])
                break;
            ++trues;
            last = j;
        }
        if (trues >= 2) {
            for (qsizetype k = i; k <= last; ++k) {
                Block code = Block::make(BlockType::codeBlock);
                const QString text = out[k].text();
                if (!text.isEmpty())
                    code.spans.append(InlineSpan(text));
                out[k] = code;
            }
        }
        i = last + 1;
    }
    return out;
}

int RichTextPaster::indentLevel(double h, double step)
{
    for (double s : {34.0, step, 24.0}) {
        if (s <= 0)
            continue;
        const long n = std::lround((h - 16) / s);
        if (n >= 1 && std::abs(h - (16 + double(n) * s)) < 0.5)
            return int(std::min<long>(n, 4));
    }
    return 0;
}

std::optional<InlineSpan> RichTextPaster::span(const QString& runText, const QTextCharFormat& f)
{
    QString text = runText;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    InlineSpan s(text);
    if (isMonospace(f)) {
        s.styles.insert(InlineStyle::code);
    } else {
        if (isBold(f))
            s.styles.insert(InlineStyle::bold);
        if (isItalic(f))
            s.styles.insert(InlineStyle::italic);
    }
    const bool link = hasLinkAttribute(f);
    if (f.fontUnderline() && !link)
        s.styles.insert(InlineStyle::underline);
    if (f.fontStrikeOut())
        s.styles.insert(InlineStyle::strikethrough);
    if (link) {
        if (auto url = Url::parse(f.anchorHref().trimmed()); url && RichTextDocument::isAllowedLink(*url)) {
            s.linkURL = url;
            s.styles.insert(InlineStyle::link);
        }
    }
    return s;
}

std::optional<double> RichTextPaster::dominantFontSize(const QTextDocument& text)
{
    QMap<double, qint64> totals;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            qint64 count = 0;
            for (QChar c : fr.text()) {
                if (!c.isSpace())
                    ++count;
            }
            if (count == 0)
                continue;
            const double size = fr.charFormat().fontPointSize() > 0 ? fr.charFormat().fontPointSize() : defaultPointSize;
            totals[std::round(size * 2) / 2] += count;
        }
    }
    std::optional<double> best;
    qint64 bestCount = 0;
    for (auto it = totals.begin(); it != totals.end(); ++it) { // ascending sizes: ties keep the smaller
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

Block RichTextPaster::block(const AttributedLine& line, std::optional<double> bodySize)
{
    Block b = Block::make();
    int textStart = 0;
    bool fromList = false;
    bool testCheckbox = true;
    const bool isChecklistMarker = line.paragraphStyle.marker() != QTextBlockFormat::MarkerType::NoMarker;
    if (!line.isEmpty() && (line.list || isChecklistMarker)) {
        fromList = true;
        if (isChecklistMarker) {
            b.type = BlockType::checklist;
            b.metadata.isChecked = line.paragraphStyle.marker() == QTextBlockFormat::MarkerType::Checked;
        } else if (isNumberedStyle(line.list->style())) {
            b.type = BlockType::numberedList;
        } else {
            b.type = BlockType::bulletList;
        }
        const int lists = line.list ? std::max(line.list->indent(), 1) : 1;
        b.indent = std::min(lists - 1, 4);
        const QString& t = line.text;
        if (t.size() > 2 && t[0] == QLatin1Char('\t')) {
            const qsizetype second = t.indexOf(QLatin1Char('\t'), 1);
            if (second >= 2 && second <= 16 && !t.mid(1, second - 1).contains(QLatin1Char('\n')))
                textStart = int(second + 1);
        }
        testCheckbox = b.type == BlockType::bulletList;
    } else {
        const double f = pointSizeAt(line, 0);
        if (bodySize && *bodySize > 0) {
            const double ratio = f / *bodySize;
            b.textStyle = ratio >= 1.6 ? TextStyle::title : ratio >= 1.15 ? TextStyle::heading : TextStyle::body;
        } else if (wholyBold(line)) {
            b.textStyle = f >= 26 ? TextStyle::title : f >= 20 ? TextStyle::heading : TextStyle::body;
        }
    }
    if (testCheckbox) {
        if (auto box = checkboxPrefix(line.text.mid(textStart), false)) {
            textStart += box->second;
            b.type = BlockType::checklist;
            b.textStyle = TextStyle::body;
            b.metadata.isChecked = box->first;
            if (!fromList) {
                const double step = std::min(52.0, double(std::lround(std::max(defaultPointSize / 17.0, 1.0) * 34)));
                b.indent = indentLevel(firstLineHeadIndent(line.paragraphStyle), step);
            }
        }
    }
    b.spans = spansFrom(line, textStart);
    return b;
}

RichTextDocument RichTextPaster::blocks(const QTextDocument& text)
{
    RichTextDocument doc;
    QList<AttributedLine> lines;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next())
        lines.append(AttributedLine::fromBlock(b));
    if (lines.size() <= 1) {
        Block b = Block::make();
        if (!lines.isEmpty())
            b.spans = spansFrom(lines.front(), 0);
        doc.blocks.append(b);
        return doc;
    }
    const int nonBlank = int(std::count_if(lines.begin(), lines.end(), [](const AttributedLine& l) { return !l.text.trimmed().isEmpty(); }));
    const std::optional<double> bodySize = nonBlank >= 2 ? dominantFontSize(text) : std::nullopt;
    QList<Block> blocks;
    QList<std::optional<bool>> flags;
    for (const AttributedLine& line : lines) {
        Block b = block(line, bodySize);
        flags.append(b.text().isEmpty() ? std::nullopt : std::optional<bool>(isCodeOnlyParagraph(b)));
        blocks.append(b);
    }
    blocks = mergeCodeRuns(blocks, flags);
    for (Block& b : blocks) {
        if (b.type == BlockType::paragraph && !isCodeOnlyParagraph(b) && MarkdownParser::rulePattern().match(b.text().trimmed()).hasMatch()) {
            const QUuid id = b.id;
            b = Block{};
            b.id = id;
            b.type = BlockType::divider;
        }
    }
    doc.blocks = blocks;
    return doc;
}

std::optional<AttributedLine> RichTextPaster::inlineText(const QList<Block>& blocks, TextStyle receivingStyle, const QColor& ink)
{
    if (blocks.size() != 1)
        return std::nullopt;
    const Block& pasted = blocks.front();
    if (pasted.type != BlockType::paragraph || pasted.textStyle != TextStyle::body || pasted.text().isEmpty())
        return std::nullopt;
    Block copy;
    copy.id = pasted.id;
    copy.spans = pasted.spans;
    for (InlineSpan& s : copy.spans)
        s.foreign.reset();
    copy.textStyle = receivingStyle;
    const auto rendered = RichTextDocumentRenderer::render({copy}, ink);
    AttributedLine line = AttributedLine::fromBlock(rendered->begin());
    line.paragraphStyle = QTextBlockFormat();
    for (TextRun& r : line.runs) {
        r.format.clearProperty(EditorProperty::BlockId);
        r.format.clearProperty(EditorProperty::BlockIndex);
    }
    return line;
}

QTextCharFormat RichTextPaster::lineAttributes(BlockType type, const QFont& font, const QColor& ink, std::optional<QUuid> blockId,
                                               const QFont& codeFont)
{
    QTextCharFormat f;
    f.setForeground(ink);
    f.setProperty(EditorProperty::TextStyle, QStringLiteral("body"));
    f.setFont(type == BlockType::codeBlock ? codeFont : font);
    if (type == BlockType::codeBlock)
        f.setProperty(EditorProperty::IsCodeBlock, true);
    if (type == BlockType::blockQuote)
        f.setProperty(EditorProperty::IsBlockQuote, true);
    if (type == BlockType::bulletList || type == BlockType::numberedList) {
        f.setProperty(EditorProperty::ListKind, rawValue(type));
        f.setProperty(EditorProperty::ListIndentLevel, 0);
    }
    if (type == BlockType::numberedList)
        f.setProperty(EditorProperty::ListMarkerText, QStringLiteral("1."));
    if (blockId)
        f.setProperty(EditorProperty::BlockId, uuidString(*blockId));
    return f;
}

QTextCharFormat RichTextPaster::markerAttributes(BlockType type, const QUuid& blockId, const QFont& font, const QColor& ink,
                                                 const QFont& codeFont)
{
    QTextCharFormat f;
    f.setFont(font);
    f.setProperty(EditorProperty::BlockId, uuidString(blockId));
    f.setProperty(EditorProperty::TextStyle, QStringLiteral("body"));
    const QColor clear(0, 0, 0, 0);
    switch (type) {
    case BlockType::checklist:
        f.setForeground(clear);
        f.setProperty(EditorProperty::CheckboxBlockId, uuidString(blockId));
        f.setProperty(EditorProperty::CheckboxCheckedState, false);
        break;
    case BlockType::bulletList:
    case BlockType::numberedList:
        f.setForeground(clear);
        f.setProperty(EditorProperty::ListKind, rawValue(type));
        f.setProperty(EditorProperty::ListIndentLevel, 0);
        if (type == BlockType::numberedList)
            f.setProperty(EditorProperty::ListMarkerText, QStringLiteral("1."));
        break;
    case BlockType::blockQuote:
        f.setForeground(clear);
        f.setProperty(EditorProperty::IsBlockQuote, true);
        break;
    case BlockType::codeBlock:
        f.setForeground(clear);
        f.setProperty(EditorProperty::IsCodeBlock, true);
        f.setFont(codeFont);
        break;
    case BlockType::paragraph:
    case BlockType::divider: f.setForeground(ink); break;
    }
    return f;
}

QList<RichTextPaster::LinkMatch> RichTextPaster::detectLinks(const QString& text, bool linkMayStartAtBeginning)
{
    QList<LinkMatch> out;
    if (text.size() <= 3)
        return out;
    static const QRegularExpression pattern(QStringLiteral(
        "(?:(?:https?|mailto|tel|ftp)://|www\\.)[^\\s<>\"]+|[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        int start = int(m.capturedStart());
        QString found = m.captured();
        while (!found.isEmpty() && QStringView(u".,;:!?)]}'\"").contains(found.back()))
            found.chop(1);
        if (found.size() <= 3)
            continue;
        QString urlText = found;
        if (found.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            urlText = QStringLiteral("http://") + found;
        else if (!found.contains(QStringLiteral("://")) && found.contains(QLatin1Char('@')))
            urlText = QStringLiteral("mailto:") + found;
        const auto url = Url::parse(urlText);
        if (!url || !RichTextDocument::isAllowedLink(*url))
            continue;
        if (start == 0) {
            if (!linkMayStartAtBeginning)
                continue;
        } else {
            const QChar before = text[start - 1];
            if (!(before == QLatin1Char(' ') || before == QLatin1Char('\t') || before == QLatin1Char('\n')
                  || before == QChar(0x200B) || before == QChar(0x200C)))
                continue;
        }
        out.append(LinkMatch{start, int(found.size()), *url});
    }
    return out;
}

AttributedLine RichTextPaster::autolinked(const AttributedLine& line, bool linkMayStartAtBeginning)
{
    const QList<LinkMatch> matches = detectLinks(line.text, linkMayStartAtBeginning);
    if (matches.isEmpty())
        return line;
    AttributedLine out = line;
    for (const LinkMatch& m : matches) {
        if (hasLinkAttribute(out.formatAt(m.start)))
            continue;
        QList<TextRun> runs;
        for (const TextRun& r : out.runs) {
            const int a = r.start, b = r.start + r.length;
            const int ma = m.start, mb = m.start + m.length;
            if (b <= ma || a >= mb) {
                runs.append(r);
                continue;
            }
            if (a < ma)
                runs.append(TextRun{a, ma - a, r.format});
            TextRun linked{std::max(a, ma), std::min(b, mb) - std::max(a, ma), r.format};
            linked.format.setAnchor(true);
            linked.format.setAnchorHref(m.url.absoluteString());
            linked.format.setFontUnderline(true);
            runs.append(linked);
            if (b > mb)
                runs.append(TextRun{mb, b - mb, r.format});
        }
        out.runs = runs;
    }
    return out;
}

} // namespace tev
