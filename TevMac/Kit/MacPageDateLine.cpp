#include "MacPageDateLine.h"

#include "MacKitPainting.h"
#include "MacKitStyles.h"
#include "MacMotion.h"
#include "TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tev {

namespace {
constexpr double macDateLineSide = 6;
constexpr double macDateLineTop = 4;
} // namespace

MacPageDateLineButton::MacPageDateLineButton(
    const QString& line, MacPageDateLine dateLine, MacDatePopoverFactory popover, QWidget* parent, double size)
    : MacPlainButton(parent), m_line(this, line), m_dateLine(std::move(dateLine)), m_factory(std::move(popover)),
      m_ink(this, 0.66), m_wash(this, 0)
{
    setFont(TevFontMemo::system(size, TevFontMemo::Weight::regular));
    setToolTip(m_dateLine.help.value_or(QCoreApplication::translate("MacPageDateLine", "Change the day")));
    // A page that names what the line changes ("Change the week") says so to assistive
    // technology too.
    setAccessibleDescription(m_dateLine.help.value_or(QString()));
    setAccessibleName(line);
    // The button is larger than its words by the wash's reach; the layout sees the words.
    setContentsMargins(int(macDateLineSide), int(macDateLineTop), int(macDateLineSide), int(macDateLineTop));
    connect(this, &QAbstractButton::clicked, this, &MacPageDateLineButton::openDatePopover);
}

void MacPageDateLineButton::setLine(const QString& line, MacPageDateLine dateLine, MacDatePopoverFactory popover,
                                    const std::optional<MacWordsChange>& change)
{
    m_dateLine = std::move(dateLine);
    m_factory = std::move(popover);
    setToolTip(m_dateLine.help.value_or(QCoreApplication::translate("MacPageDateLine", "Change the day")));
    setAccessibleDescription(m_dateLine.help.value_or(QString()));
    if (!m_line.set(line, change))
        return;
    setAccessibleName(line);
    updateGeometry();
    update();
}

QSize MacPageDateLineButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_line.words()) + int(2 * macDateLineSide), fm.height() + int(2 * macDateLineTop)};
}

QRectF MacPageDateLineButton::wordsRect() const
{
    return QRectF(rect()).adjusted(macDateLineSide, macDateLineTop, -macDateLineSide, -macDateLineTop);
}

QPainterPath MacPageDateLineButton::hitShape() const
{
    return MacShape{}.path(QRectF(rect()));
}

void MacPageDateLineButton::stateChanged()
{
    const MacAnimation& motion = MacMotion::orReduced(this, MacMotion::hover());
    m_ink.animateTo(isHot() ? 1.0 : 0.66, motion);
    m_wash.animateTo(isHot() ? 0.2 : 0.0, motion);
}

void MacPageDateLineButton::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    if (m_wash.value() > 0)
        p.fillPath(MacShape{}.path(QRectF(rect())), macColor(MacWashStyle{m_wash.value()}.resolve(env)));
    QColor ink = macColor(ThemeInkStyle{}.resolve(env));
    ink.setAlphaF(float(ink.alphaF() * (isEnabled() ? m_ink.value() : 0.66)));
    p.setPen(ink);
    p.setFont(font());
    m_line.paint(p, wordsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
}

void MacPageDateLineButton::openDatePopover()
{
    if (!m_factory)
        return;
    if (m_popup)
        m_popup->deleteLater();
    // A fresh popover each time, so it starts on the month of the current selection.
    m_popup = new QWidget(this, Qt::Popup);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(m_popup);
    box->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = m_factory(m_dateLine, [this](QDate day) { pickFromDatePopover(day); }))
        box->addWidget(content);
    m_popup->adjustSize();
    const QPoint below = mapToGlobal(QPoint((width() - m_popup->width()) / 2, height()));
    m_popup->move(below);
    m_popup->show();
}

void MacPageDateLineButton::pickFromDatePopover(QDate day)
{
    if (m_popup)
        m_popup->close();
    if (m_dateLine.onPick)
        m_dateLine.onPick(day);
}

} // namespace tev
