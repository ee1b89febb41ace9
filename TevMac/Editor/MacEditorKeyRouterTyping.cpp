// The typing attributes of an empty line: what the next typed character takes when there
// is no character before it to inherit from.
#include "TevMac/Editor/MacEditorKeyRouter.h"

#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QBrush>
#include <QStringList>

namespace tev::MacEditorKeyRouter {

namespace {

std::optional<TextStyle> storedStyle(const QTextCharFormat& f)
{
    const std::optional<QString> raw = stringProperty(f, EditorProperty::TextStyle);
    return raw ? textStyleFromRawValue(*raw) : std::nullopt;
}

bool boldsStyle(TextStyle style) { return style == TextStyle::title || style == TextStyle::heading; }

void setFont(QTextCharFormat& f, const QFont& font) { f.setFont(font, QTextCharFormat::FontPropertiesAll); }

std::optional<QStringList> families(const QTextCharFormat& f)
{
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList list = f.property(QTextFormat::FontFamilies).toStringList();
        if (!list.isEmpty())
            return list;
    }
    if (f.hasProperty(QTextFormat::FontFamily))
        return QStringList{f.stringProperty(QTextFormat::FontFamily)};
    return std::nullopt;
}

bool fontsDiffer(const QTextCharFormat& a, const QTextCharFormat& b)
{
    if (families(a) != families(b))
        return true;
    return a.fontPointSize() != b.fontPointSize();
}

// A block format's layout alone: the editor's own keys (ids, style and list names) are
// not layout and do not count.
QTextBlockFormat layoutOf(const QTextBlockFormat& f)
{
    QTextBlockFormat layout = f;
    const auto properties = f.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() >= QTextFormat::UserProperty)
            layout.clearProperty(it.key());
    }
    return layout;
}

} // namespace

const std::array<int, 13>& structuralAttributeKeys()
{
    using namespace EditorProperty;
    static const std::array<int, 13> keys{ListKind,        ListIndentLevel,  ListMarkerText,  CheckboxBlockId,
                                          CheckboxCheckedState, IsBlockQuote, IsCodeBlock,     IsCodeBlockFirst,
                                          IsCodeBlockLast, IsDivider,        ConcealedForDrag, BlockId,
                                          BlockIndex};
    return keys;
}

TypingAttributes rebasedTypingAttributes(TypingAttributes current, const TypingAttributes& base)
{
    QTextCharFormat& t = current.characters;
    const QTextCharFormat& b = base.characters;
    for (int key : structuralAttributeKeys())
        t.clearProperty(key);
    current.paragraph = base.paragraph;
    if (b.hasProperty(QTextFormat::ForegroundBrush))
        t.setForeground(b.foreground());

    const std::optional<TextStyle> oldStyle = storedStyle(t);
    const std::optional<TextStyle> baseStyle = storedStyle(b);
    const TextStyle newStyle = baseStyle && boldsStyle(*baseStyle) ? *baseStyle : TextStyle::body;
    t.setProperty(EditorProperty::TextStyle, rawValue(newStyle));

    QTextCharFormat baseFont;
    if (hasFont(b))
        baseFont = b;
    else
        setFont(baseFont, RichTextDocumentRenderer::font(newStyle));

    const quint32 styleBold = boldsStyle(newStyle) ? RichTextDocumentRenderer::boldTrait : 0;
    if (!hasFont(t)) {
        setFont(t, RichTextDocumentRenderer::font(newStyle, styleBold));
    } else if (isMonospace(t)) {
        if (!oldStyle || *oldStyle != newStyle)
            setFont(t, RichTextDocumentRenderer::codeFont(newStyle));
    } else if (!oldStyle) {
        setFont(t, RichTextDocumentRenderer::font(newStyle, styleBold));
    } else if (*oldStyle == newStyle && !fontsDiffer(t, baseFont)) {
        // the person's own font on a line of the same style
    } else {
        quint32 traits = styleBold;
        if (isBold(t) && *oldStyle == TextStyle::body)
            traits |= RichTextDocumentRenderer::boldTrait;
        if (isItalic(t))
            traits |= RichTextDocumentRenderer::italicTrait;
        setFont(t, RichTextDocumentRenderer::font(newStyle, traits));
    }
    return current;
}

bool typingAttributesAgree(const TypingAttributes& a, const TypingAttributes& b)
{
    const QTextCharFormat& x = a.characters;
    const QTextCharFormat& y = b.characters;
    if (stringProperty(x, EditorProperty::TextStyle) != stringProperty(y, EditorProperty::TextStyle))
        return false;
    if (a.paragraph.has_value() != b.paragraph.has_value()
        || (a.paragraph && !(layoutOf(*a.paragraph) == layoutOf(*b.paragraph))))
        return false;
    if (hasFont(x) != hasFont(y) || (hasFont(x) && !(x.font() == y.font())))
        return false;
    const bool xInk = x.hasProperty(QTextFormat::ForegroundBrush);
    if (xInk != y.hasProperty(QTextFormat::ForegroundBrush) || (xInk && !(x.foreground() == y.foreground())))
        return false;
    for (int key : structuralAttributeKeys()) {
        if (x.hasProperty(key) != y.hasProperty(key))
            return false;
    }
    return true;
}

} // namespace tev::MacEditorKeyRouter
