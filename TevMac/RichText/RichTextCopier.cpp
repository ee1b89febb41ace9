#include "TevMac/RichText/RichTextCopier.h"

#include "Platform/Foundation/Json.h"
#include "TevMac/RichText/ListNumbering.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"
#include "TevMac/RichText/RichTextExporter.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QJsonArray>

namespace tev {

namespace {

bool isPrefixless(int index, int count, int partial)
{
    if (count == 1)
        return true;
    if (index == 0 && (partial & RichTextCopier::beginsInsideFirst))
        return true;
    return index == count - 1 && (partial & RichTextCopier::endsAtStartOfLast);
}

int ordinalAt(const QList<int>& ordinals, int index) { return index < ordinals.size() ? ordinals[index] : 1; }

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString spanHTML(const InlineSpan& span)
{
    QString out = escaped(span.text);
    if (span.styles.contains(InlineStyle::code))
        out = QStringLiteral("<code>") + out + QStringLiteral("</code>");
    if (span.styles.contains(InlineStyle::bold))
        out = QStringLiteral("<b>") + out + QStringLiteral("</b>");
    if (span.styles.contains(InlineStyle::italic))
        out = QStringLiteral("<i>") + out + QStringLiteral("</i>");
    if (span.styles.contains(InlineStyle::underline))
        out = QStringLiteral("<u>") + out + QStringLiteral("</u>");
    if (span.styles.contains(InlineStyle::strikethrough))
        out = QStringLiteral("<s>") + out + QStringLiteral("</s>");
    if (span.styles.contains(InlineStyle::highlight)) {
        const QColor c = RichTextCopier::highlightColor(span.highlightColor.value_or(HighlightColor::yellow));
        out = QStringLiteral("<mark style=\"background-color:%1\">").arg(c.name()) + out + QStringLiteral("</mark>");
    }
    if (span.linkURL && RichTextDocument::isAllowedLink(*span.linkURL))
        out = QStringLiteral("<a href=\"%1\">").arg(escaped(span.linkURL->absoluteString())) + out + QStringLiteral("</a>");
    return out;
}

QString spansHTML(const Block& b)
{
    QString out;
    for (const InlineSpan& s : b.spans)
        out += spanHTML(s);
    return out;
}

QString listStyle(const QString& format)
{
    if (format.startsWith(QStringLiteral("{lower-alpha}")))
        return QStringLiteral("lower-alpha");
    if (format.startsWith(QStringLiteral("{lower-roman}")))
        return QStringLiteral("lower-roman");
    if (format.startsWith(QStringLiteral("{decimal}")))
        return QStringLiteral("decimal");
    return format.mid(1, format.size() - 2);
}

} // namespace

QColor RichTextCopier::highlightColor(HighlightColor color)
{
    switch (color) {
    case HighlightColor::yellow: return QColor(0xFF, 0xE5, 0x7A);
    case HighlightColor::pink: return QColor(0xFF, 0xC2, 0xD9);
    case HighlightColor::green: return QColor(0xC4, 0xEE, 0xB4);
    case HighlightColor::blue: return QColor(0xBF, 0xDD, 0xFF);
    case HighlightColor::orange: return QColor(0xFF, 0xD1, 0xA3);
    case HighlightColor::purple: return QColor(0xDD, 0xCB, 0xFF);
    }
    return QColor(0xFF, 0xE5, 0x7A);
}

QString RichTextCopier::markerFormat(BlockType type, qint64 level)
{
    const qint64 l = std::max<qint64>(level, 0) % 3;
    if (type == BlockType::numberedList)
        return l == 0 ? QStringLiteral("{decimal}.") : l == 1 ? QStringLiteral("{lower-alpha}.") : QStringLiteral("{lower-roman}.");
    return l == 0 ? QStringLiteral("{disc}") : l == 1 ? QStringLiteral("{circle}") : QStringLiteral("{square}");
}

qreal RichTextCopier::textWidth(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

QString RichTextCopier::plainText(const QList<Block>& blocks, const QList<int>& ordinals, int partial)
{
    QStringList lines;
    for (int i = 0; i < blocks.size(); ++i) {
        if (isPrefixless(i, int(blocks.size()), partial))
            lines.append(blocks[i].text());
        else
            lines.append(RichTextExporter::plainTextLine(blocks[i], ordinalAt(ordinals, i)));
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray RichTextCopier::noteBlocksData(const QList<Block>& blocks)
{
    QJsonArray array;
    for (const Block& b : blocks)
        array.append(RichTextDocumentSerializer::encodeBlock(b));
    auto bytes = Json::encode(array);
    return bytes ? bytes.value() : QByteArray();
}

std::optional<QList<Block>> RichTextCopier::readNoteBlocks(const QMimeData& data)
{
    if (!data.hasFormat(noteBlocksMimeType))
        return std::nullopt;
    const auto array = Json::decodeArray(data.data(noteBlocksMimeType));
    if (!array || array->isEmpty())
        return std::nullopt;
    QList<Block> blocks;
    for (const QJsonValue& v : *array) {
        auto b = RichTextDocumentSerializer::decodeBlock(v);
        if (!b)
            return std::nullopt;
        blocks.append(std::move(b).value());
    }
    return blocks;
}

QList<std::optional<RichTextCopier::ReadablePrefix>> RichTextCopier::readablePrefixes(const QList<Block>& blocks, const QList<int>& ordinals,
                                                                                      int partial)
{
    QList<std::optional<ReadablePrefix>> out;
    QList<TextList> running;
    QHash<int, int> nextOrdinal;
    int nextId = 1;
    for (int i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        if (isPrefixless(i, int(blocks.size()), partial)) {
            out.append(std::nullopt);
            running.clear();
            continue;
        }
        if (b.type == BlockType::bulletList || b.type == BlockType::numberedList) {
            const int o = ordinalAt(ordinals, i);
            const int n = int(std::clamp<qint64>(b.indent, 0, 4));
            QList<TextList> lists;
            for (int j = 0; j < n; ++j) {
                if (j < running.size())
                    lists.append(running[j]);
                else
                    lists.append(TextList{nextId++, markerFormat(b.type, j), 1});
            }
            const QString format = markerFormat(b.type, n);
            if (n < running.size() && running[n].markerFormat == format
                && (b.type == BlockType::bulletList || nextOrdinal.value(running[n].id) == o)) {
                lists.append(running[n]);
            } else {
                lists.append(TextList{nextId++, format, b.type == BlockType::numberedList && o >= 2 ? o : 1});
            }
            nextOrdinal[lists.back().id] = o + 1;
            running = lists;
            ReadablePrefix p;
            p.kind = ReadablePrefix::Kind::listItem;
            if (b.type == BlockType::numberedList) {
                p.marker = listNumberMarker(o, b.indent);
            } else {
                static const char16_t glyphs[] = {u'\u2022', u'\u25E6', u'\u25AA'};
                p.marker = QString(QChar(glyphs[std::max<qint64>(b.indent, 0) % 3]));
            }
            p.textLists = lists;
            out.append(p);
            continue;
        }
        running.clear();
        if (b.type == BlockType::checklist) {
            ReadablePrefix p;
            p.kind = ReadablePrefix::Kind::checkbox;
            p.marker = b.metadata.isChecked.value_or(false) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
            out.append(p);
        } else if (b.type == BlockType::divider) {
            ReadablePrefix p;
            p.kind = ReadablePrefix::Kind::divider;
            out.append(p);
        } else {
            out.append(std::nullopt);
        }
    }
    return out;
}

QString RichTextCopier::html(const QList<Block>& blocks, const QList<int>& ordinals, int partial)
{
    const auto prefixes = readablePrefixes(blocks, ordinals, partial);
    QString out = QStringLiteral("<meta charset=\"utf-8\">");
    QList<std::pair<TextList, QString>> open; // the open lists and their closing tags
    auto closeTo = [&](qsizetype depth) {
        while (open.size() > depth)
            out += open.takeLast().second;
    };
    bool inPre = false;
    auto closePre = [&] {
        if (inPre)
            out += QStringLiteral("</pre>");
        inPre = false;
    };
    for (int i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        const auto& prefix = prefixes[i];
        if (b.type != BlockType::codeBlock || prefix)
            closePre();
        if (prefix && prefix->kind == ReadablePrefix::Kind::listItem) {
            qsizetype common = 0;
            while (common < open.size() && common < prefix->textLists.size() && open[common].first == prefix->textLists[common])
                ++common;
            closeTo(common);
            for (qsizetype j = common; j < prefix->textLists.size(); ++j) {
                const TextList& l = prefix->textLists[j];
                const bool numbered = l.markerFormat.contains(QLatin1Char('.'));
                const QString tag = numbered ? QStringLiteral("ol") : QStringLiteral("ul");
                out += QStringLiteral("<%1 style=\"list-style-type:%2\"%3>").arg(tag, listStyle(l.markerFormat),
                                                                              numbered && l.start != 1 ? QStringLiteral(" start=\"%1\"").arg(l.start) : QString());
                open.append({l, QStringLiteral("</%1>").arg(tag)});
            }
            out += QStringLiteral("<li>") + spansHTML(b) + QStringLiteral("</li>");
            continue;
        }
        closeTo(0);
        if (prefix && prefix->kind == ReadablePrefix::Kind::checkbox) {
            const int indent = b.supportsIndent() ? int(std::max<qint64>(b.indent, 0)) : 0;
            out += QStringLiteral("<p style=\"margin-left:%1px\">%2 ").arg(indent * 24).arg(prefix->marker) + spansHTML(b) + QStringLiteral("</p>");
        } else if (prefix && prefix->kind == ReadablePrefix::Kind::divider) {
            out += QStringLiteral("<p>---</p>");
        } else if (b.type == BlockType::codeBlock && !isPrefixless(i, int(blocks.size()), partial)) {
            out += inPre ? QStringLiteral("\n") : QStringLiteral("<pre>");
            inPre = true;
            out += escaped(b.text());
        } else if (b.type == BlockType::blockQuote && !isPrefixless(i, int(blocks.size()), partial)) {
            out += QStringLiteral("<blockquote>") + spansHTML(b) + QStringLiteral("</blockquote>");
        } else if (b.type == BlockType::paragraph && b.textStyle == TextStyle::title) {
            out += QStringLiteral("<h1>") + spansHTML(b) + QStringLiteral("</h1>");
        } else if (b.type == BlockType::paragraph && b.textStyle == TextStyle::heading) {
            out += QStringLiteral("<h2>") + spansHTML(b) + QStringLiteral("</h2>");
        } else {
            out += QStringLiteral("<p>") + spansHTML(b) + QStringLiteral("</p>");
        }
    }
    closePre();
    closeTo(0);
    return out;
}

std::unique_ptr<QMimeData> RichTextCopier::mimeData(const QList<Block>& blocks, const QList<int>& ordinals, int partial)
{
    if (blocks.isEmpty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setText(plainText(blocks, ordinals, partial));
    const QByteArray json = noteBlocksData(blocks);
    if (!json.isEmpty())
        data->setData(noteBlocksMimeType, json);
    data->setHtml(html(blocks, ordinals, partial));
    return data;
}

void RichTextCopier::write(const QList<Block>& blocks, const QList<int>& ordinals, int partial, QClipboard* clipboard)
{
    auto data = mimeData(blocks, ordinals, partial);
    if (!data || !clipboard)
        return;
    clipboard->setMimeData(data.release());
}

} // namespace tev
