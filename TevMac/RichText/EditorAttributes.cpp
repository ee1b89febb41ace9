#include "TevMac/RichText/EditorAttributes.h"

#include <QFont>

namespace tev {

QString PrintProperty::name(int property)
{
    switch (property) {
    case Checkbox: return QStringLiteral("TevPrintCheckbox");
    case CheckboxTextSize: return QStringLiteral("TevPrintCheckboxTextSize");
    case Highlight: return QStringLiteral("TevPrintHighlight");
    case KeepWithNext: return QStringLiteral("TevPrintKeepWithNext");
    case Strikethrough: return QStringLiteral("TevPrintStrikethrough");
    default: return {};
    }
}

std::optional<QString> stringProperty(const QTextFormat& format, int property)
{
    const QVariant v = format.property(property);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<bool> boolProperty(const QTextFormat& format, int property)
{
    const QVariant v = format.property(property);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<QUuid> uuidProperty(const QTextFormat& format, int property)
{
    const QVariant v = format.property(property);
    if (v.typeId() == QMetaType::QUuid)
        return v.toUuid();
    if (v.typeId() == QMetaType::QString)
        return parseUuid(v.toString());
    return std::nullopt;
}

void setIndents(QTextBlockFormat& f, double first, double head)
{
    f.setLeftMargin(head);
    f.setTextIndent(first - head);
}

bool hasFont(const QTextCharFormat& f)
{
    return f.hasProperty(QTextFormat::FontPointSize) || f.hasProperty(QTextFormat::FontFamilies)
           || f.hasProperty(QTextFormat::FontWeight) || f.hasProperty(QTextFormat::FontFixedPitch)
           || f.hasProperty(QTextFormat::FontItalic);
}

bool isMonospace(const QTextCharFormat& f)
{
    if (f.fontFixedPitch())
        return true;
    const QFont font = f.font();
    return font.styleHint() == QFont::Monospace || font.styleHint() == QFont::TypeWriter;
}

bool isBold(const QTextCharFormat& f) { return f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold; }
bool isItalic(const QTextCharFormat& f) { return f.fontItalic(); }
bool hasLinkAttribute(const QTextCharFormat& f) { return f.isAnchor() || !f.anchorHref().isEmpty(); }

} // namespace tev
