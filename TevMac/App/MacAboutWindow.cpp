#include "TevMac/App/MacAboutWindow.h"

#include "Platform/Foundation/BuildConfiguration.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace tev {

namespace {

std::optional<QString> aboutText(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QLabel* aboutLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QString appDisplayName(const QVariantMap& info)
{
    if (const auto name = aboutText(info, "CFBundleDisplayName"))
        return *name;
    if (const auto name = aboutText(info, "CFBundleName"))
        return *name;
    return QStringLiteral("Tev");
}

std::optional<QString> appCopyright(const QVariantMap& info)
{
    const auto copyright = aboutText(info, "NSHumanReadableCopyright");
    if (!copyright || copyright->isEmpty())
        return std::nullopt;
    return copyright;
}

QString appVersionLine(const QVariantMap& info)
{
    const QString version = aboutText(info, BuildConfiguration::shortVersionKey).value_or(QStringLiteral("0.0.0"));
    const QString build = aboutText(info, BuildConfiguration::bundleVersionKey).value_or(QStringLiteral("0"));
    return MacAboutWindow::tr("Version %1").arg(version) + QStringLiteral(" (") + build + QLatin1Char(')');
}

MacAboutWindow::MacAboutWindow(const QVariantMap& info, QWidget* parent) : MacPaperWindow(parent)
{
    setWindowTitle(tr("About Tev", "Title of the About Tev window, and the App menu item that opens it"));
    setObjectName(QStringLiteral("about"));
    setClosesOnEscape(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/tev/app/tev.svg")).pixmap(QSize(96, 96), devicePixelRatioF()));
    icon->setFixedSize(96, 96);
    icon->setScaledContents(true);
    icon->setAccessibleName(QString());
    column->addWidget(icon, 0, Qt::AlignHCenter);

    column->addSpacing(12);
    QLabel* name = aboutLabel(appDisplayName(info), TevFontMemo::serif(28, TevFontMemo::Weight::bold),
                              macResolve(this, ThemeInkStyle {}), this);
    name->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(name);

    column->addSpacing(8);
    column->addWidget(aboutLabel(tr("A quiet place for your days:\nplans, habits and the words you keep."),
                                 TevFontMemo::serif(15, TevFontMemo::Weight::regular),
                                 macResolve(this, ThemeInkReadStyle {}), this));

    column->addSpacing(16);
    m_version = aboutLabel(appVersionLine(info),
                           TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12, TevFontMemo::Weight::regular),
                           macResolve(this, ThemeInkMetaStyle {}), this);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_version);

    column->addSpacing(16);
    m_acknowledgements = new MacActionButton(tr("Acknowledgements…"), {MacButtonRole::quiet, MacButtonSize::small}, this);
    connect(m_acknowledgements, &QAbstractButton::clicked, this, &MacAboutWindow::acknowledgementsRequested);
    column->addWidget(m_acknowledgements, 0, Qt::AlignHCenter);

    if (const auto copyright = appCopyright(info)) {
        column->addSpacing(24);
        column->addWidget(aboutLabel(*copyright, TevFontMemo::system(11, TevFontMemo::Weight::regular),
                                     macResolve(this, ThemeInkMetaStyle {}), this));
    }
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* widget = column->itemAt(i)->widget(); widget && widget != m_acknowledgements && widget != icon)
            widget->setFixedWidth(columnWidth);
}

} // namespace tev
