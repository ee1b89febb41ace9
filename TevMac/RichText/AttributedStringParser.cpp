#include "TevMac/RichText/AttributedStringParser.h"

#include "TevMac/RichText/EditorAttributes.h"

#include <QSet>
#include <QTextBlock>
#include <cmath>

namespace tev {

namespace {

const QString& invisibleMarkers()
{
    static const QString set = QStringLiteral("\u200B\u2060\u200C\u2610\u2611\u2500");
    return set;
}

LineSlice sliceOf(const QTextBlock& block, bool isFirst)
{
    LineSlice slice;
    slice.attr = AttributedLine::fromBlock(block);
    if (block.next().isValid()) {
        const QTextBlockFormat f = block.blockFormat();
        slice.terminatorParagraphStyle = f;
        slice.terminatorTextStyle = stringProperty(f, EditorProperty::BlockTextStyle);
        slice.terminatorListKind = stringProperty(f, EditorProperty::BlockListKind);
    }
    if (!isFirst)
        slice.leadingSeparatorBlockId = uuidProperty(block.blockFormat(), EditorProperty::BlockId);
    return slice;
}

long roundHalfAway(double v) { return std::lround(v); }

QUuid idFallback(const QList<Block>& previous, int index, BlockType type)
{
    if (index >= 0 && index < previous.size() && previous[index].type == type)
        return previous[index].id;
    return newBlockId();
}

std::optional<QUuid> ownId(const AttributedLine& line)
{
    if (line.isEmpty())
        return std::nullopt;
    return uuidProperty(line.formatAt(0), EditorProperty::BlockId);
}

void reduceToText(QList<InlineSpan>& spans)
{
    for (InlineSpan& s : spans) {
        s.styles = {};
        s.linkURL.reset();
        s.highlightColor.reset();
    }
}

bool sameTypeAndText(const Block& a, const Block& b) { return a.type == b.type && a.text() == b.text(); }

} // namespace

FingerprintIndex::FingerprintIndex(const QList<Block>& blocks)
{
    for (const Block& b : blocks)
        m_idsByKey[rawValue(b.type) + QChar(0) + b.text()].append(b.id);
}

std::optional<QUuid> FingerprintIndex::claim(const Key& key)
{
    const QString k = rawValue(key.type) + QChar(0) + key.text;
    auto it = m_idsByKey.constFind(k);
    if (it == m_idsByKey.constEnd())
        return std::nullopt;
    int& claimed = m_claimedCountByKey[k];
    if (claimed >= it->size())
        return std::nullopt;
    return (*it)[claimed++];
}

QList<LineSlice> AttributedStringParser::lineSlices(const QTextDocument& text)
{
    QList<LineSlice> out;
    if (text.characterCount() <= 1)
        return out;
    bool first = true;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        out.append(sliceOf(b, first));
        first = false;
    }
    return out;
}

std::pair<int, std::optional<QList<LineSlice>>> AttributedStringParser::lineSlices(const QTextDocument& text, int first, int end)
{
    if (text.characterCount() <= 1 || first == end || first < 0)
        return {text.characterCount() <= 1 ? 0 : text.blockCount(), std::nullopt};
    const int count = text.blockCount();
    if (end > count || first >= count || end < first)
        return {count, std::nullopt};
    QList<LineSlice> out;
    QTextBlock b = text.findBlockByNumber(first);
    for (int i = first; i < end && b.isValid(); ++i, b = b.next())
        out.append(sliceOf(b, i == 0));
    return {count, out};
}

std::pair<int, std::optional<LineSlice>> AttributedStringParser::lineSlice(const QTextDocument& text, int line)
{
    auto [count, slices] = lineSlices(text, line, line + 1);
    if (!slices || slices->isEmpty())
        return {count, std::nullopt};
    return {count, slices->front()};
}

bool AttributedStringParser::isHiddenMarkerRun(const QTextCharFormat& f)
{
    if (f.hasProperty(EditorProperty::ConcealedForDrag))
        return false;
    return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush && f.foreground().color().alpha() == 0;
}

bool AttributedStringParser::lineHasFlag(const AttributedLine& line, int key)
{
    if (line.isEmpty())
        return false;
    const QTextCharFormat f = line.formatAt(0);
    if (boolProperty(f, key).value_or(false))
        return true;
    return isHiddenMarkerRun(f);
}

AttributedStringParser::LineKind AttributedStringParser::lineKind(const AttributedLine& line)
{
    const QString& t = line.text;
    if (t.startsWith(QStringLiteral("\u2610\t")))
        return {BlockType::checklist, 2, false};
    if (t.startsWith(QStringLiteral("\u2611\t")))
        return {BlockType::checklist, 2, true};
    if (t.startsWith(QChar(0x200B)) && lineHasFlag(line, EditorProperty::IsBlockQuote))
        return {BlockType::blockQuote, 1, std::nullopt};
    if (t.startsWith(QChar(0x200C)) && lineHasFlag(line, EditorProperty::IsCodeBlock))
        return {BlockType::codeBlock, 1, std::nullopt};
    return {};
}

TextStyle AttributedStringParser::textStyle(const AttributedLine& line)
{
    if (line.isEmpty())
        return TextStyle::body;
    const QTextCharFormat f = line.formatAt(0);
    if (auto raw = stringProperty(f, EditorProperty::TextStyle)) {
        if (auto style = textStyleFromRawValue(*raw))
            return *style;
    }
    const double size = f.fontPointSize();
    if (size >= 26)
        return TextStyle::title;
    if (size >= 20)
        return TextStyle::heading;
    return TextStyle::body;
}

int AttributedStringParser::indentLevel(const std::optional<QTextBlockFormat>& style, BlockType type)
{
    if (!style)
        return 0;
    const double first = firstLineHeadIndent(*style);
    const double head = headIndent(*style);
    switch (type) {
    case BlockType::checklist:
    case BlockType::bulletList:
    case BlockType::numberedList: {
        double step = head - first;
        if (step < 1)
            step = 34;
        return int(std::clamp<long>(roundHalfAway((first - 16) / step), 0, 4));
    }
    case BlockType::blockQuote:
    case BlockType::codeBlock:
    case BlockType::divider: return 0;
    case BlockType::paragraph: {
        const long level = std::clamp<long>(roundHalfAway(first / 24), 0, 4);
        if (std::abs(first - 24.0 * double(level)) <= 0.5 && std::abs(head - first) <= 0.5)
            return int(level);
        return 0;
    }
    }
    return 0;
}

AttributedStringParser::RunStyles AttributedStringParser::inlineStyles(const QTextCharFormat& f)
{
    RunStyles out;
    if (auto raw = stringProperty(f, EditorProperty::HighlightColor)) {
        if (auto color = highlightColorFromRawValue(*raw)) {
            out.styles.insert(InlineStyle::highlight);
            out.highlightColor = color;
        }
    }
    if (hasFont(f)) {
        if (isMonospace(f)) {
            out.styles.insert(InlineStyle::code);
        } else {
            if (isBold(f)) {
                const auto raw = stringProperty(f, EditorProperty::TextStyle);
                const auto style = raw ? textStyleFromRawValue(*raw) : std::nullopt;
                if (style == TextStyle::body)
                    out.styles.insert(InlineStyle::bold);
                else if (!style && f.fontPointSize() < 20)
                    out.styles.insert(InlineStyle::bold);
            }
            if (isItalic(f))
                out.styles.insert(InlineStyle::italic);
        }
    }
    const bool link = hasLinkAttribute(f);
    if (f.fontUnderline() && !link)
        out.styles.insert(InlineStyle::underline);
    if (f.fontStrikeOut())
        out.styles.insert(InlineStyle::strikethrough);
    if (link) {
        if (auto url = Url::parse(f.anchorHref()); url && RichTextDocument::isAllowedLink(*url)) {
            out.styles.insert(InlineStyle::link);
            out.linkURL = url;
        }
    }
    return out;
}

QList<InlineSpan> AttributedStringParser::spans(const AttributedLine& line, int from)
{
    QList<InlineSpan> out;
    if (from >= line.length())
        return out;
    std::optional<InlineSpan> current;
    for (const TextRun& run : line.runsFrom(from)) {
        const RunStyles styles = inlineStyles(run.format);
        QString text = line.text.mid(run.start, run.length);
        text.remove(QStringLiteral("\u2060\t"));
        text.remove(QStringLiteral("\u2610\t"));
        text.remove(QStringLiteral("\u2611\t"));
        if (isHiddenMarkerRun(run.format)) {
            for (QChar c : invisibleMarkers())
                text.remove(c);
        }
        if (current && current->styles == styles.styles && current->linkURL == styles.linkURL
            && current->highlightColor == styles.highlightColor) {
            current->text += text;
            continue;
        }
        if (current && !current->text.isEmpty())
            out.append(*current);
        InlineSpan span(text, styles.styles);
        span.linkURL = styles.linkURL;
        span.highlightColor = styles.highlightColor;
        current = span;
    }
    if (current && !current->text.isEmpty())
        out.append(*current);
    return out;
}

Block AttributedStringParser::block(const LineSlice& slice, const QList<Block>& previous, int index)
{
    const AttributedLine& line = slice.attr;
    Block b;
    const std::optional<QUuid> own = ownId(line);
    if (!line.isEmpty()) {
        if (line.text.trimmed() == QStringLiteral("\u2500")) {
            b.type = BlockType::divider;
            b.id = own ? *own : (index >= 0 && index < previous.size() ? previous[index].id : newBlockId());
            return b;
        }
        const auto listKind = stringProperty(line.formatAt(0), EditorProperty::ListKind);
        const auto listType = listKind ? blockTypeFromRawValue(*listKind) : std::nullopt;
        if (listType == BlockType::bulletList || listType == BlockType::numberedList) {
            b.type = *listType;
            b.textStyle = textStyle(line);
            b.indent = indentLevel(line.paragraphStyle, b.type);
            b.spans = spans(line, line.text.startsWith(QStringLiteral("\u2060\t")) ? 2 : 0);
            b.id = own ? *own : idFallback(previous, index, b.type);
        } else {
            const LineKind kind = lineKind(line);
            b.type = kind.type;
            b.textStyle = textStyle(line);
            b.indent = indentLevel(line.paragraphStyle, b.type);
            if (kind.markerLength < line.length())
                b.spans = spans(line, kind.markerLength);
            if (b.type == BlockType::codeBlock)
                reduceToText(b.spans);
            b.metadata.isChecked = kind.checked;
            b.id = own ? *own : idFallback(previous, index, b.type);
        }
        if (b.type == BlockType::paragraph) {
            const QTextCharFormat f = line.formatAt(0);
            if (boolProperty(f, EditorProperty::IsBlockQuote).value_or(false)) {
                b.type = BlockType::blockQuote;
            } else if (boolProperty(f, EditorProperty::IsCodeBlock).value_or(false)) {
                b.type = BlockType::codeBlock;
                reduceToText(b.spans);
            }
        }
        return b;
    }
    if (slice.terminatorListKind) {
        if (auto t = blockTypeFromRawValue(*slice.terminatorListKind))
            b.type = *t;
    }
    if (slice.terminatorTextStyle) {
        if (auto s = textStyleFromRawValue(*slice.terminatorTextStyle))
            b.textStyle = *s;
    }
    b.indent = indentLevel(slice.terminatorParagraphStyle, b.type);
    b.id = idFallback(previous, index, b.type);
    return b;
}

std::optional<qsizetype> AttributedStringParser::newlineLocation(int n, QStringView string, qsizetype from)
{
    qsizetype pos = std::max<qsizetype>(from, 0);
    int found = 0;
    while (pos < string.size()) {
        const qsizetype at = string.indexOf(QLatin1Char('\n'), pos);
        if (at < 0)
            return std::nullopt;
        if (found == n)
            return at;
        ++found;
        pos = at + 1;
    }
    return std::nullopt;
}

int AttributedStringParser::newlineCount(QStringView string, qsizetype from, qsizetype to)
{
    const qsizetype a = std::max<qsizetype>(from, 0);
    const qsizetype b = std::min<qsizetype>(to, string.size());
    if (b <= a)
        return 0;
    return int(string.mid(a, b - a).count(QLatin1Char('\n')));
}

RichTextDocument AttributedStringParser::parse(const QTextDocument& text, const RichTextDocument& previous)
{
    RichTextDocument result;
    result.metadata = previous.metadata;
    const QList<LineSlice> slices = lineSlices(text);
    if (slices.isEmpty()) {
        result.blocks.append(Block::make());
        return result;
    }
    const QList<Block>& prev = previous.blocks;
    QList<Block> built;
    built.reserve(slices.size());
    for (int i = 0; i < slices.size(); ++i)
        built.append(block(slices[i], {}, i));

    QSet<QUuid> previousIds, newIds, emptyPreviousIds;
    for (const Block& b : prev) {
        previousIds.insert(b.id);
        if (b.text().isEmpty())
            emptyPreviousIds.insert(b.id);
    }
    for (const Block& b : built)
        newIds.insert(b.id);
    const QSet<QUuid> surviving = QSet<QUuid>(previousIds).intersect(newIds);

    QSet<QUuid> usedSeparators;
    for (int i = 0; i < built.size(); ++i) {
        Block& b = built[i];
        if (previousIds.contains(b.id) || !b.text().isEmpty())
            continue;
        const auto s = slices[i].leadingSeparatorBlockId;
        if (s && emptyPreviousIds.contains(*s) && !surviving.contains(*s) && !usedSeparators.contains(*s)) {
            usedSeparators.insert(*s);
            b.id = *s;
        }
    }

    QList<Block> indexed;
    for (const Block& b : prev) {
        if (!usedSeparators.contains(b.id))
            indexed.append(b);
    }
    FingerprintIndex index(indexed);
    for (Block& b : built) {
        if (previousIds.contains(b.id))
            continue;
        if (auto id = index.claim({b.type, b.text()}))
            b.id = *id;
    }

    if (built.size() == prev.size() && !built.isEmpty()) {
        Block& last = built.back();
        const Block& old = prev.back();
        if (last.type == BlockType::paragraph && last.spans.isEmpty() && last.textStyle == TextStyle::body && last.indent == 0
            && old.type == BlockType::paragraph && old.spans.isEmpty() && (old.textStyle != TextStyle::body || old.indent != 0)) {
            Block replacement;
            replacement.id = old.id;
            replacement.textStyle = old.textStyle;
            replacement.indent = old.indent;
            replacement.metadata = old.metadata;
            last = replacement;
        }
    }

    QHash<QUuid, int> holder;
    QHash<QUuid, const Block*> previousById;
    for (const Block& b : prev) {
        if (!previousById.contains(b.id))
            previousById.insert(b.id, &b);
    }
    for (int i = 0; i < built.size(); ++i) {
        const QUuid id = built[i].id;
        auto it = holder.find(id);
        if (it == holder.end()) {
            holder.insert(id, i);
            continue;
        }
        const int m = it.value();
        const Block* old = previousById.value(id, nullptr);
        if (old && sameTypeAndText(built[i], *old) && !sameTypeAndText(built[m], *old)) {
            const QUuid fresh = newBlockId();
            built[m].id = fresh;
            holder[id] = i;
            holder.insert(fresh, m);
        } else {
            built[i].id = newBlockId();
            holder.insert(built[i].id, i);
        }
    }
    result.blocks = RichTextDocument::carryForeignFields(prev, built);
    return result;
}

std::optional<RichTextDocument> AttributedStringParser::reparse(const QTextDocument& text, int line, const RichTextDocument& previous)
{
    const QList<Block>& prev = previous.blocks;
    auto [count, slice] = lineSlice(text, line);
    if (count != prev.size() || !slice)
        return std::nullopt;
    Block b = block(*slice, prev, line);
    if (slice->attr.isEmpty()) {
        b = prev[line];
        b.spans.clear();
        b.foreign.reset();
    }
    for (int k = 0; k < prev.size(); ++k) {
        if (k != line && prev[k].id == b.id) {
            b.id = newBlockId();
            break;
        }
    }
    if (b.id == prev[line].id)
        b = RichTextDocument::carryForeignFields({prev[line]}, {b}).front();
    RichTextDocument result = previous;
    result.blocks[line] = b;
    return result;
}

std::optional<RichTextDocument> AttributedStringParser::reparseAfterSplit(const QTextDocument& text, int line, const RichTextDocument& previous)
{
    const QList<Block>& prev = previous.blocks;
    if (line < 0 || line >= prev.size())
        return std::nullopt;
    auto [count, slices] = lineSlices(text, line, line + 2);
    if (count != prev.size() + 1 || !slices || slices->size() != 2)
        return std::nullopt;
    auto blocks = reconcile(*slices, {prev[line]}, prev, {line, line + 1});
    if (!blocks)
        return std::nullopt;
    RichTextDocument result = previous;
    result.blocks.remove(line);
    for (int k = 0; k < blocks->size(); ++k)
        result.blocks.insert(line + k, (*blocks)[k]);
    return result;
}

std::optional<RichTextDocument> AttributedStringParser::reparseAfterMerge(const QTextDocument& text, int line, const RichTextDocument& previous)
{
    const QList<Block>& prev = previous.blocks;
    if (line < 0 || line + 1 >= prev.size())
        return std::nullopt;
    auto [count, slice] = lineSlice(text, line);
    if (prev.size() != count + 1 || !slice)
        return std::nullopt;
    auto blocks = reconcile({*slice}, {prev[line], prev[line + 1]}, prev, {line, line + 2});
    if (!blocks)
        return std::nullopt;
    RichTextDocument result = previous;
    result.blocks.remove(line, 2);
    for (int k = 0; k < blocks->size(); ++k)
        result.blocks.insert(line + k, (*blocks)[k]);
    return result;
}

std::optional<QList<Block>> AttributedStringParser::reconcile(const QList<LineSlice>& lines, const QList<Block>& window,
                                                             const QList<Block>& blocks, std::pair<int, int> range)
{
    auto windowIndexOf = [&](const QUuid& id) -> int {
        for (int k = 0; k < window.size(); ++k) {
            if (window[k].id == id)
                return k;
        }
        return -1;
    };
    for (int k = 0; k < blocks.size(); ++k) {
        if (k >= range.first && k < range.second)
            continue;
        if (windowIndexOf(blocks[k].id) >= 0)
            return std::nullopt;
    }
    QList<Block> built;
    QList<bool> holds;
    for (const LineSlice& slice : lines) {
        if (!slice.attr.isEmpty()) {
            const auto id = ownId(slice.attr);
            if (!id || windowIndexOf(*id) < 0)
                return std::nullopt;
        }
        built.append(block(slice, {}, 0));
        holds.append(!slice.attr.isEmpty());
    }
    for (int e = 0; e < built.size(); ++e) {
        for (int l = e + 1; l < built.size(); ++l) {
            if (!holds[e] || !holds[l] || built[e].id != built[l].id)
                continue;
            const Block& w = window[windowIndexOf(built[e].id)];
            if (sameTypeAndText(built[l], w) && !sameTypeAndText(built[e], w)) {
                built[e].id = newBlockId();
                holds[e] = false;
            } else {
                built[l].id = newBlockId();
                holds[l] = false;
            }
        }
    }
    QSet<QUuid> claimed;
    for (int k = 0; k < built.size(); ++k) {
        if (holds[k])
            claimed.insert(built[k].id);
    }
    QList<int> waiting;
    for (int k = 0; k < built.size(); ++k) {
        if (!lines[k].attr.isEmpty())
            continue;
        const auto s = lines[k].leadingSeparatorBlockId;
        if (!s) {
            waiting.append(k);
            continue;
        }
        const int w = windowIndexOf(*s);
        if (w >= 0) {
            if (window[w].text().isEmpty() && !claimed.contains(*s)) {
                built[k].id = *s;
                claimed.insert(*s);
            } else {
                waiting.append(k);
            }
            continue;
        }
        const bool elsewhere = std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) { return b.id == *s; });
        if (elsewhere)
            return std::nullopt;
        waiting.append(k);
    }
    for (int k : waiting) {
        for (const Block& w : window) {
            if (w.text().isEmpty() && w.type == built[k].type && !claimed.contains(w.id)) {
                built[k].id = w.id;
                claimed.insert(w.id);
                break;
            }
        }
    }
    return RichTextDocument::carryForeignFields(window, built);
}

} // namespace tev
