#include "TevMac/Kit/MacSurfaces.h"

#include "TevMac/Kit/MacPaperPanel.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tev {

MacInkGroup::MacInkGroup(double cornerRadius, double horizontalBleed, double verticalPadding, bool showsShadow,
                         QWidget* parent)
    : QWidget(parent), m_radius(cornerRadius), m_showsShadow(showsShadow), m_layout(new QVBoxLayout(this))
{
    TevOnInkKey::set(this, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(this, cornerRadius);
    const int bleed = int(std::round(horizontalBleed));
    const int pad = int(std::round(verticalPadding));
    // The floor shadow needs room below the surface.
    m_layout->setContentsMargins(bleed, pad, bleed, pad + (showsShadow ? 12 : 0));
    m_layout->setSpacing(0);
}

void MacInkGroup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF surface(rect());
    if (m_showsShadow)
        surface.setBottom(surface.bottom() - 12);
    macPaintInkSurface(p, this, surface, m_radius, m_showsShadow);
}

MacCardBackground::MacCardBackground(double cornerRadius, double opacity, QWidget* parent)
    : QWidget(parent), m_radius(cornerRadius), m_opacity(opacity)
{
}

void MacCardBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(macRoundedRect(QRectF(rect()), m_radius), macResolve(this, MacWashStyle { m_opacity }));
}

MacOpaqueCardBackground::MacOpaqueCardBackground(double cornerRadius, double opacity, QWidget* parent)
    : MacCardBackground(cornerRadius, opacity, parent)
{
    new MacWindowOriginWatch(this, [this] {
        if (alignsWithWindow())
            update();
    });
}

bool MacOpaqueCardBackground::alignsWithWindow() const
{
    return macPaperAlignsWithWindow(this);
}

void MacOpaqueCardBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = macRoundedRect(QRectF(rect()), m_radius);
    p.setClipPath(shape);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    macPaintWindowAlignedPaper(p, this, QRectF(rect()));
    p.fillPath(shape, macColor(MacWashStyle { m_opacity }.resolve(env)));
}

MacRecordsSectionTitle::MacRecordsSectionTitle(const QString& text, QWidget* parent) : MacTextView(text, parent)
{
    setFont(TevFontMemo::system(14, TevFontMemo::Weight::semibold));
    setWraps(true);
    setAccessibleName(text);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Heading));
}

MacFilledRecordStrip::MacFilledRecordStrip(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(new MacTextView(label, this))
{
    m_label->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    m_label->setWraps(true);
    m_label->setLineSpacing(3);
    TevOnInkKey::set(this, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(this, 8.0);
    auto* layout = new QVBoxLayout(this);
    const int inset = int(MacMetrics::rowLineInset());
    layout->setContentsMargins(10, inset, 10, inset);
    layout->addWidget(m_label);
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

void MacFilledRecordStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    macPaintInkSurface(p, this, QRectF(rect()), 8, false);
}

MacFilledRecord::MacFilledRecord(const std::optional<QString>& label, QWidget* words, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, label ? 0 : 28, 0, 0);
    if (label) {
        m_strip = new MacFilledRecordStrip(*label, this);
        layout->addWidget(m_strip);
    }
    layout->addWidget(words);
}

} // namespace tev
