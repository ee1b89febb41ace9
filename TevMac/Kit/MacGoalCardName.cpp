#include "TevMac/Kit/MacGoalCardName.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QPainter>
#include <QPainterPath>

namespace tev {

namespace {
constexpr int nameSidePad = 10;
constexpr int nameTopPad = 4;
} // namespace

MacGoalCardName::MacGoalCardName(const QString& title, const QString& help, std::function<void()> action,
                                 QWidget* parent)
    : MacPlainButton(parent), m_label(new MacTextView(title, this)), m_wash(this, 0)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    m_label->setInk(macInk());
    m_label->setWraps(true);
    m_label->setMaxLines(4);
    m_label->setLineSpacing(3);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_label, MacAccessibleDescription::hidden());
    setAccessibleName(title);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Heading));
    setHelp(help);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    connect(this, &MacPlainButton::hoveringChanged, this, [this](bool hovering) {
        m_wash.animateTo(hovering ? 1.0 : 0.0, MacMotion::orReduced(this, MacMotion::hover()));
    });
    m_wash.onChange = [this](double) { update(); };
}

void MacGoalCardName::setTitle(const QString& title)
{
    m_label->setText(title);
    setAccessibleName(title);
    updateGeometry();
}

void MacGoalCardName::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleDescription(help);
}

QString MacGoalCardName::title() const
{
    return m_label->text();
}

int MacGoalCardName::heightForWidth(int width) const
{
    return m_label->heightForWidth(std::max(1, width - 2 * nameSidePad)) + 2 * nameTopPad;
}

QSize MacGoalCardName::sizeHint() const
{
    const int w = std::max(200, int(m_label->naturalWidth()) + 2 * nameSidePad);
    return QSize(w, heightForWidth(w));
}

QSize MacGoalCardName::minimumSizeHint() const
{
    return QSize(40, heightForWidth(width() > 0 ? width() : sizeHint().width()));
}

void MacGoalCardName::resizeEvent(QResizeEvent* event)
{
    MacPlainButton::resizeEvent(event);
    m_label->setGeometry(nameSidePad, nameTopPad, width() - 2 * nameSidePad, height() - 2 * nameTopPad);
}

void MacGoalCardName::paintFace(QPainter& p)
{
    if (m_wash.value() > 0) {
        p.save();
        p.setOpacity(p.opacity() * m_wash.value());
        p.fillPath(macRoundedRect(QRectF(rect()), 9), macResolve(this, MacWashStyle {0.2}));
        p.restore();
    }
}

} // namespace tev
