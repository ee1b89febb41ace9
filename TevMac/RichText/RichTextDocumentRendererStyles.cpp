#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <cmath>

namespace tev {

namespace rendererStyles {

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
    return {bodyPointSize, QFont::Normal, 15};
}

// Text-size and bold-text preferences are not followed: every key has the empty environment.
struct FontEnvironment {
    QString contentSizeCategory;
    QString appContentSizeCategory;
    bool isBoldTextEnabled = false;
    bool operator==(const FontEnvironment&) const = default;
};

struct FontCacheKey {
    TextStyle textStyle = TextStyle::body;
    std::optional<quint32> traits; // absent for plain, code and line-box entries
    FontEnvironment environment;
    bool operator==(const FontCacheKey&) const = default;
};

size_t qHash(const FontCacheKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.textStyle), key.traits.has_value(), key.traits.value_or(0),
                      key.environment.contentSizeCategory, key.environment.appContentSizeCategory,
                      key.environment.isBoldTextEnabled);
}

// Entries are built with the lock released; a racing insert of the same key wins and
// each caller keeps what it built.
struct FontCache {
    QMutex lock;
    QHash<FontCacheKey, QFont> fonts;
    QHash<FontCacheKey, QFont> codeFonts;
    QHash<FontCacheKey, QTextBlockFormat> lineBoxStyles;
};

FontCache& fontCache()
{
    static FontCache cache;
    return cache;
}

template<typename Value, typename Build>
Value cachedEntry(QHash<FontCacheKey, Value> FontCache::*table, const FontCacheKey& key, Build build)
{
    FontCache& c = fontCache();
    {
        QMutexLocker l(&c.lock);
        auto it = (c.*table).constFind(key);
        if (it != (c.*table).constEnd())
            return *it;
    }
    Value value = build();
    QMutexLocker l(&c.lock);
    (c.*table).insert(key, value);
    return value;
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

} // namespace rendererStyles

using namespace rendererStyles;

CodeRunEdges codeBlockRunEdges(int index, const QList<Block>& blocks)
{
    const int n = int(blocks.size());
    CodeRunEdges edges;
    edges.isFirst = index <= 0 || blocks[index - 1].type != BlockType::codeBlock;
    edges.isLast = index >= n - 1 || blocks[index + 1].type != BlockType::codeBlock;
    return edges;
}

std::array<double, 4> rgbComponents(double hue, double saturation, double brightness, double alpha)
{
    const double b = brightness;
    if (saturation <= 0)
        return {b, b, b, alpha};
    const double s = saturation;
    const double h = (hue - std::floor(hue)) * 6;
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = b * (1 - s);
    const double q = b * (1 - s * f);
    const double t = b * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {b, t, p, alpha};
    case 1: return {q, b, p, alpha};
    case 2: return {p, b, t, alpha};
    case 3: return {p, q, b, alpha};
    case 4: return {t, p, b, alpha};
    default: return {b, p, q, alpha};
    }
}

QFont RichTextDocumentRenderer::font(TextStyle style)
{
    return cachedEntry(&FontCache::fonts, FontCacheKey{style, std::nullopt, {}}, [style] {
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
    return cachedEntry(&FontCache::fonts, FontCacheKey{style, traits, {}}, [style, traits] {
        QFont f = font(style);
        f.setItalic(traits & italicTrait);
        if (traits & boldTrait)
            f.setWeight(QFont::Bold);
        return f;
    });
}

QFont RichTextDocumentRenderer::codeFont(TextStyle style)
{
    return cachedEntry(&FontCache::codeFonts, FontCacheKey{style, std::nullopt, {}}, [style] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        f.setPointSizeF(metrics(style).codeSize);
        f.setWeight(QFont::Normal);
        return f;
    });
}

void RichTextDocumentRenderer::applyLineBox(QTextBlockFormat& f, TextStyle style)
{
    f.setLineHeight(lineHeight(style), QTextBlockFormat::FixedHeight);
    f.setBottomMargin(paragraphSpacing(style));
    f.setTopMargin(0);
}

QTextBlockFormat RichTextDocumentRenderer::lineBoxStyle(TextStyle style)
{
    return cachedEntry(&FontCache::lineBoxStyles, FontCacheKey{style, std::nullopt, {}}, [style] {
        QTextBlockFormat f;
        applyLineBox(f, style);
        return f;
    });
}

double RichTextDocumentRenderer::listGutter()
{
    return std::min(52.0, double(std::lround(std::max(bodyPointSize / 17, 1.0) * 34)));
}

QTextCharFormat RichTextDocumentRenderer::baseAttributes(TextStyle style, const QColor& ink)
{
    // Asked for every span and line: one format per style and ink and thread.
    thread_local QHash<quint64, QTextCharFormat> formats;
    const quint64 key = quint64(ink.rgba()) << 8 | quint64(style);
    auto it = formats.constFind(key);
    if (it != formats.constEnd())
        return *it;
    QTextCharFormat f;
    f.setFont(font(style), QTextCharFormat::FontPropertiesAll);
    f.setForeground(ink);
    f.setProperty(EditorProperty::TextStyle, rawValue(style));
    formats.insert(key, f);
    return f;
}

QTextBlockFormat RichTextDocumentRenderer::paragraphStyle(const Block& block, bool isFirstBlock)
{
    QTextBlockFormat f;
    const double n = double(block.indent);
    const double gutter = listGutter();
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
    return f;
}

QTextBlockFormat RichTextDocumentRenderer::paragraphStyle(int index, const QList<Block>& blocks)
{
    if (blocks[index].type == BlockType::divider && index + 1 < blocks.size())
        return paragraphStyle(blocks[index + 1], false);
    return paragraphStyle(blocks[index], index == 0);
}

QColor RichTextDocumentRenderer::highlightColor(HighlightColor color, bool dark, const QColor& paper)
{
    struct Row {
        double hueDegrees, light, dark;
    };
    Row row{46, 0.55, 0.85};
    switch (color) {
    case HighlightColor::yellow: break;
    case HighlightColor::pink: row = {340, 0.40, 0.78}; break;
    case HighlightColor::green: row = {130, 0.40, 0.78}; break;
    case HighlightColor::blue: row = {210, 0.40, 0.78}; break;
    case HighlightColor::orange: row = {27, 0.48, 0.82}; break;
    case HighlightColor::purple: row = {268, 0.40, 0.78}; break;
    }
    const QColor p = paper.toRgb();
    float ph = 0, ps = 0, pb = 0;
    p.getHsvF(&ph, &ps, &pb);
    const double hP = ph < 0 ? 0 : ph; // achromatic colours report hue -1
    const double sP = ps, bP = pb;
    const double hue = row.hueDegrees / 360;
    double d = std::abs(hue - hP);
    d = std::min(d, 1 - d);
    const bool clashes = sP > 0.2 && d < 0.09;
    double saturation = dark ? row.dark : row.light;
    if (clashes)
        saturation = std::min(saturation + 0.18, 0.95);
    const double target = dark ? 0.34 : 0.88;
    const double lowest = dark ? 0.20 : 0.72;
    const double highest = dark ? 0.46 : 0.94;
    const double separation = clashes ? 0.16 : 0.11;
    double brightness = target;
    if (std::abs(target - bP) < separation) {
        const double up = std::clamp(bP + separation, lowest, highest);
        const double down = std::clamp(bP - separation, lowest, highest);
        brightness = std::abs(up - bP) > std::abs(down - bP) ? up : down;
    }
    const auto rgb = rgbComponents(hue, saturation, brightness, 1);
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]), 1.0f);
}

} // namespace tev
