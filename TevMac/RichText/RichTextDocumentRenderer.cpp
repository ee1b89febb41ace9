#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include "TevMac/RichText/EditorAttributes.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QTextBlock>
#include <QTextCursor>

namespace tev {

namespace {

constexpr double bodyPointSize = 17;

struct StyleMetrics {
    double textSize;
    QFont::Weight weight;
    double codeSize;
};

StyleMetrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::title: return {28, QFont::Bold, 26};
    case TextStyle::heading: return {22, QFont::Bold, 20};
    case TextStyle::body: break;
    }
    return {17, QFont::Normal, 15};
}

// Key: style, traits (-1 for the plain font), code flag. Fonts are built outside the lock;
// a racing insert of the same key simply wins.
struct FontCache {
    QMutex lock;
    QHash<QString, QFont> fonts;
};

FontCache& cache()
{
    static FontCache c;
    return c;
}

template<typename Build>
QFont cached(const QString& key, Build build)
{
    FontCache& c = cache();
    {
        QMutexLocker l(&c.lock);
        auto it = c.fonts.constFind(key);
        if (it != c.fonts.constEnd())
            return *it;
    }
    QFont f = build();
    QMutexLocker l(&c.lock);
    c.fonts.insert(key, f);
    return f;
}

double lineHeight(TextStyle style)
{
    if (style == TextStyle::body)
        return bodyPointSize * 24 / 17;
    const QFontMetricsF m(RichTextDocumentRenderer::font(style));
    return m.ascent() + m.descent() + m.leading();
}

double paragraphSpacing(TextStyle style)
{
    return style == TextStyle::body ? 8 - (bodyPointSize * 24 / 17 - bodyPointSize * 22 / 17) : 8;
}

void applyLineBox(QTextBlockFormat& f, TextStyle style)
{
    f.setLineHeight(lineHeight(style), QTextBlockFormat::FixedHeight);
    f.setBottomMargin(paragraphSpacing(style));
    f.setTopMargin(0);
}

void mergeOver(AttributedLine& line, const QTextCharFormat& keys)
{
    for (TextRun& r : line.runs)
        r.format.merge(keys);
}

} // namespace

QFont RichTextDocumentRenderer::font(TextStyle style)
{
    return cached(rawValue(style), [style] {
        const StyleMetrics m = metrics(style);
        QFont f(QStringLiteral("serif"));
        f.setStyleHint(QFont::Serif);
        f.setPointSizeF(m.textSize);
        f.setWeight(m.weight);
        return f;
    });
}

QFont RichTextDocumentRenderer::font(TextStyle style, quint32 traits)
{
    return cached(rawValue(style) + QLatin1Char('/') + QString::number(traits), [style, traits] {
        QFont f = font(style);
        f.setItalic(traits & italicTrait);
        if (traits & boldTrait)
            f.setWeight(QFont::Bold);
        return f;
    });
}

QFont RichTextDocumentRenderer::codeFont(TextStyle style)
{
    return cached(rawValue(style) + QStringLiteral("/code"), [style] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        f.setPointSizeF(metrics(style).codeSize);
        f.setWeight(QFont::Normal);
        return f;
    });
}

QTextBlockFormat RichTextDocumentRenderer::lineBoxStyle(TextStyle style)
{
    QTextBlockFormat f;
    applyLineBox(f, style);
    return f;
}

QTextCharFormat RichTextDocumentRenderer::baseAttributes(TextStyle style, const QColor& ink)
{
    QTextCharFormat f;
    f.setFont(font(style), QTextCharFormat::FontPropertiesAll);
    f.setForeground(ink);
    f.setProperty(EditorProperty::TextStyle, rawValue(style));
    return f;
}

QTextBlockFormat RichTextDocumentRenderer::paragraphStyle(const Block& block, bool isFirstBlock)
{
    QTextBlockFormat f;
    const double n = double(block.indent);
    const double gutter = std::min(52.0, double(std::lround(std::max(bodyPointSize / 17, 1.0) * 34)));
    switch (block.type) {
    case BlockType::paragraph:
        setIndents(f, 24 * n, 24 * n);
        applyLineBox(f, block.textStyle);
        if (!isFirstBlock)
            f.setTopMargin(block.textStyle == TextStyle::title ? 18 : block.textStyle == TextStyle::heading ? 14 : 0);
        break;
    case BlockType::checklist:
    case BlockType::bulletList:
    case BlockType::numberedList: {
        const double first = gutter * n + 16;
        setIndents(f, first, first + gutter);
        applyLineBox(f, block.textStyle);
        f.setTabPositions({QTextOption::Tab(first + gutter, QTextOption::LeftTab)});
        break;
    }
    case BlockType::blockQuote:
        setIndents(f, 24 * n + 16, 24 * n + 16);
        applyLineBox(f, block.textStyle);
        break;
    case BlockType::codeBlock:
        setIndents(f, 24 * n + 12, 24 * n + 12);
        applyLineBox(f, TextStyle::body);
        break;
    case BlockType::divider: applyLineBox(f, TextStyle::body); break;
    }
    f.setProperty(EditorProperty::BlockTextStyle, rawValue(block.textStyle));
    return f;
}

QTextCharFormat RichTextDocumentRenderer::spanAttributes(const InlineSpan& span, TextStyle style, const QColor& ink)
{
    QTextCharFormat f = baseAttributes(style, ink);
    if (span.styles.contains(InlineStyle::code)) {
        f.setFont(codeFont(style), QTextCharFormat::FontPropertiesAll);
    } else {
        quint32 traits = 0;
        if (span.styles.contains(InlineStyle::italic))
            traits |= italicTrait;
        if (span.styles.contains(InlineStyle::bold) || style != TextStyle::body)
            traits |= boldTrait;
        f.setFont(font(style, traits), QTextCharFormat::FontPropertiesAll);
    }
    if (span.styles.contains(InlineStyle::underline))
        f.setFontUnderline(true);
    if (span.styles.contains(InlineStyle::strikethrough))
        f.setFontStrikeOut(true);
    if (span.styles.contains(InlineStyle::highlight))
        f.setProperty(EditorProperty::HighlightColor, rawValue(span.highlightColor.value_or(HighlightColor::yellow)));
    // Links of other schemes are left inert: they would open arbitrary handlers.
    if (span.styles.contains(InlineStyle::link) && span.linkURL && RichTextDocument::isAllowedLink(*span.linkURL)) {
        f.setAnchor(true);
        f.setAnchorHref(span.linkURL->absoluteString());
        f.setFontUnderline(true);
    }
    return f;
}

AttributedLine RichTextDocumentRenderer::inlineText(const Block& block, const QColor& ink)
{
    AttributedLine line;
    for (const InlineSpan& span : block.spans) {
        if (span.text.isEmpty())
            continue;
        line.runs.append({line.length(), int(span.text.size()), spanAttributes(span, block.textStyle, ink)});
        line.text += span.text;
    }
    return line;
}

AttributedLine RichTextDocumentRenderer::renderBlock(const Block& block, int index, const QColor& ink)
{
    AttributedLine line = inlineText(block, ink);
    line.paragraphStyle = paragraphStyle(block, index == 0);
    QTextCharFormat keys;
    keys.setProperty(EditorProperty::BlockId, uuidString(block.id));
    keys.setProperty(EditorProperty::BlockIndex, index);
    keys.setProperty(EditorProperty::TextStyle, rawValue(block.textStyle));
    mergeOver(line, keys);
    line.paragraphStyle.setProperty(EditorProperty::BlockId, uuidString(block.id));
    return line;
}

std::unique_ptr<QTextDocument> RichTextDocumentRenderer::render(const QList<Block>& blocks, const QColor& ink)
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    const QTextCharFormat base = baseAttributes(TextStyle::body, ink);
    cursor.setCharFormat(base);
    if (blocks.isEmpty() || (blocks.size() == 1 && blocks[0].type == BlockType::paragraph && blocks[0].text().isEmpty()))
        return doc;
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const AttributedLine line = renderBlock(blocks[b], int(b), ink);
        if (b == 0)
            cursor.setBlockFormat(line.paragraphStyle);
        else
            cursor.insertBlock(line.paragraphStyle, base);
        for (const TextRun& r : line.runs)
            cursor.insertText(line.text.mid(r.start, r.length), r.format);
    }
    return doc;
}

} // namespace tev
