#include "TevMac/App/MacMainPlaceholder.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tev {

MacMainPlaceholder::MacMainPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    const auto add = [&](const QString& text, const QFont& font, const QColor& color) {
        auto* label = new QLabel(text, this);
        label->setFont(font);
        label->setAlignment(Qt::AlignHCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        layout->addWidget(label);
    };
    add(tr("Tev"), TevFontMemo::serif(34, TevFontMemo::Weight::bold), macResolve(this, ThemeInkStyle {}));
    layout->addSpacing(8);
    add(tr("Your days, plans and pages open here."), TevFontMemo::serif(15, TevFontMemo::Weight::regular),
        macResolve(this, ThemeInkMetaStyle {}));
    layout->addStretch(1);
}

} // namespace tev
