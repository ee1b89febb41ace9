#include "TevMac/Kit/MacWordmark.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QPainter>
#include <cmath>

namespace tev {

MacWordmark::MacWordmark(double width, QWidget* parent) : QWidget(parent), m_width(width)
{
    setFixedSize(sizeHint());
}

void MacWordmark::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

QSize MacWordmark::sizeHint() const
{
    return QSizeF(m_width, heightFor(m_width)).toSize();
}

void MacWordmark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_tint.value_or(macColor(ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(this))));
    const double h = heightFor(m_width);
    macPaintSymbol(p, QStringLiteral("TevLettering"), QRectF((width() - m_width) / 2, (height() - h) / 2, m_width, h), ink);
}

MacLetterhead::MacLetterhead(QWidget* parent) : MacWordmark(40, parent)
{
    //: The spoken label of the wordmark.
    setAccessibleName(QCoreApplication::translate("MacLetterhead", "Tev"));
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Graphic));
}

MacFirstRunCorner::MacFirstRunCorner(QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_letterhead(new MacLetterhead(this)), m_trailing(trailing)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (trailing)
        trailing->setParent(this);
    layOut();
}

void MacFirstRunCorner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void MacFirstRunCorner::layOut()
{
    const double top = MacMetrics::headTop();
    m_letterhead->move(22, int(std::lround(top)));
    if (!m_trailing)
        return;
    const QSize size = m_trailing->sizeHint();
    // The trailing content's last baseline meets the letterhead's bottom; text views say
    // where their baseline is, other content sits on it with its bottom.
    double descent = 0;
    if (auto* text = qobject_cast<MacTextView*>(m_trailing))
        descent = size.height() - text->firstBaseline();
    const double bottom = top + m_letterhead->height();
    m_trailing->setGeometry(QRectF(width() - 20 - size.width(), bottom + descent - size.height(), size.width(),
                                   size.height()).toAlignedRect());
}

} // namespace tev
