#include "TevMac/Kit/MacTexts.h"

#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include <algorithm>

namespace tev {

using W = TevFontMemo::Weight;

MacCaption::MacCaption(const QString& text, QWidget* parent) : MacTextView(text, parent)
{
    setWraps(true);
    setAccessibleName(text);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Heading));
    setVerticalInsets(0, 8);
    applyRegister();
}

void MacCaption::applyRegister()
{
    const bool page = MacEnvironment::read<MacEnv::RowRegister>(this) == MacRowRegister::page;
    setFont(page ? TevFontMemo::system(13, W::semibold) : TevFontMemo::system(12.5, W::medium));
    setInk(page ? macInk() : macMetaInk());
}

bool MacCaption::event(QEvent* e)
{
    if (e->type() == MacEnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange)
        applyRegister();
    return MacTextView::event(e);
}

MacEmptyLine::MacEmptyLine(const QString& text, Size size, QWidget* parent)
    : MacTextView(keepingHyphenatedWordsTogether(text), parent)
{
    setFont(TevFontMemo::font(TevFontMemo::Design::serif, size == Size::page ? 18 : 15, W::regular, true));
    setInk(macReadInk());
    setLineSpacing(5);
    setWraps(true);
    setBalancedMeasure(540);
    setVerticalInsets(8, 0);
}

MacWashPill::MacWashPill(const QString& title, QWidget* parent) : MacPlainButton(parent), m_wash(this, 0.08)
{
    setText(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MacWashPill::sizeHint() const
{
    const QFontMetricsF fm(TevFontMemo::system(12.5, W::semibold));
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 22, int(std::ceil(fm.height())) + 10);
}

QPainterPath MacWashPill::hitShape() const
{
    return macCapsule(QRectF(rect()));
}

void MacWashPill::stateChanged()
{
    m_wash.animateTo(isHot() ? 0.14 : 0.08, MacMotion::orReduced(this, MacMotion::hover()));
}

void MacWashPill::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    p.fillPath(hitShape(), macColor(MacInkWashStyle { m_wash.value() }.resolve(env)));
    p.setFont(TevFontMemo::system(12.5, W::semibold));
    p.setPen(macColor(ThemeInkStyle {}.resolve(env)));
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

MacGoToTodayPill::MacGoToTodayPill(QWidget* parent)
    : MacWashPill(tr("Go to Today", "the pill that brings a page back to the open day"), parent), m_presence(this, 1)
{
    m_presence.onChange = [this](double value) {
        if (value <= 0 && !m_present)
            hide();
    };
}

void MacGoToTodayPill::setPresent(bool present, bool animated)
{
    if (present == m_present)
        return;
    m_present = present;
    setAttribute(Qt::WA_TransparentForMouseEvents, !present);
    setFocusPolicy(present ? Qt::TabFocus : Qt::NoFocus);
    const bool onScreen = parentWidget() ? parentWidget()->isVisible() : isVisible();
    const bool moves = animated && onScreen && !reduceMotion();
    if (present)
        show();
    if (moves) {
        m_presence.animateTo(present ? 1 : 0, MacMotion::hover());
        return;
    }
    m_presence.jumpTo(present ? 1 : 0);
    if (!present)
        hide();
}

double MacGoToTodayPill::faceScale() const
{
    return enteringScale + (1 - enteringScale) * std::clamp(m_presence.value(), 0.0, 1.0);
}

MacPlainButton::Entrance MacGoToTodayPill::entrance() const
{
    // Anchored at the trailing edge: the right, or the left in a right-to-left layout.
    const double trailing = layoutDirection() == Qt::RightToLeft ? 0 : width();
    return {faceScale(), std::clamp(m_presence.value(), 0.0, 1.0), QPointF(trailing, height() / 2.0)};
}

MacEmptyState::MacEmptyState(const QString& glyph, const QString& title, const std::optional<QString>& subtitle,
                             QWidget* parent)
    : QWidget(parent), m_title(new MacTextView(keepingHyphenatedWordsTogether(title), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 96, 0, 40);
    auto* column = new QWidget(this);
    column->setMaximumWidth(420);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    auto* symbol = new MacSymbolView(glyph, 44, column);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    m_title->setFont(TevFontMemo::serif(20, W::bold));
    m_title->setWraps(true);
    m_title->setAlignment(Qt::AlignHCenter);
    texts->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new MacTextView(keepingHyphenatedWordsTogether(*subtitle), column);
        m_subtitle->setFont(TevFontMemo::system(14, W::regular));
        m_subtitle->setInk(macReadInk());
        m_subtitle->setLineSpacing(4);
        m_subtitle->setWraps(true);
        m_subtitle->setAlignment(Qt::AlignHCenter);
        texts->addWidget(m_subtitle);
    }
    stack->addLayout(texts);
    // Centred between stretches, so that the words are measured at the width they get (an
    // aligned item is measured at the whole width and its wrapped lines would be cut).
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(column, 1000);
    row->addStretch(1);
    outer->addLayout(row);
    setAccessibleName(subtitle ? title + QStringLiteral(", ") + *subtitle : title);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::StaticText));
}

namespace {

// The X of a tip card: 0.55 ink at rest, full ink with a circular wash under the pointer.
} // namespace

MacInkDismissButton::MacInkDismissButton(const QString& label, QWidget* parent)
    : MacPlainButton(parent), m_wash(this, 0), m_ink(this, 0.55)
{
    setAccessibleName(label);
    setToolTip(label);
    setFixedSize(26, 26);
}

QPainterPath MacInkDismissButton::hitShape() const
{
    return macCapsule(QRectF(rect()));
}

void MacInkDismissButton::stateChanged()
{
    const MacAnimation& motion = MacMotion::orReduced(this, MacMotion::hover());
    m_wash.animateTo(hovering() ? 0.2 : 0, motion);
    m_ink.animateTo(hovering() ? 1 : 0.55, motion);
}

void MacInkDismissButton::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    p.fillPath(hitShape(), macColor(MacWashStyle { m_wash.value() }.resolve(env)));
    const double side = macSymbolSide(12) * 0.8;
    macPaintSymbol(p, QStringLiteral("xmark"), QRectF((width() - side) / 2, (height() - side) / 2, side, side),
        macColor(ThemeInkStyle {}.resolve(env).withOpacity(m_ink.value())));
}

MacTipCard::MacTipCard(const QString& text, double outset, double contentInset, double verticalInset,
                       std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), m_tip(new MacTextView(keepingHyphenatedWordsTogether(text), this)), m_outset(outset)
{
    TevOnInkKey::set(this, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(this, 14.0);
    auto* row = new QHBoxLayout(this);
    // The ink reaches `outset` beyond the card's words; the 26-point mark overhangs its
    // 20-point slot by 3 on each side.
    const int side = int(std::round(outset + contentInset));
    row->setContentsMargins(side, int(verticalInset), side - 3, int(verticalInset) + 12);
    row->setSpacing(12 - 3);
    m_tip->setFont(TevFontMemo::serif(15, W::regular));
    m_tip->setLineSpacing(3);
    m_tip->setWraps(true);
    row->addWidget(m_tip, 1, Qt::AlignTop);
    m_dismiss = new MacInkDismissButton(
        QObject::tr("Dismiss tip", "label and tooltip of the X on a first-run tip card"), this);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_dismiss, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
}

QAbstractButton* MacTipCard::dismissButton() const
{
    return m_dismiss;
}

void MacTipCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    macPaintInkSurface(p, this, QRectF(rect()).adjusted(0, 0, 0, -12), 14, true);
}

bool MacFigure::captionIsOneWord(const QString& caption)
{
    for (const QChar c : caption)
        if (c.isSpace())
            return false;
    return true;
}

QString MacFigure::formatted(int value)
{
    return QLocale().toString(value);
}

MacFigure::MacFigure(int value, const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_number(new MacTextView(formatted(value), this))
    , m_caption(new MacTextView(keepingHyphenatedWordsTogether(caption), this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    QFont numberFont = TevFontMemo::font(TevFontMemo::Design::serif, 36, W::bold);
    numberFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.7);
    m_number->setFont(numberFont);
    m_number->setAlignment(Qt::AlignHCenter);
    m_number->setMinimumScaleFactor(0.6);
    // The row keeps the height of a "0" whatever the digits.
    m_number->setFixedHeight(int(std::ceil(QFontMetricsF(numberFont).height())));
    m_caption->setFont(TevFontMemo::system(12.5, W::medium));
    m_caption->setInk(macMetaInk());
    m_caption->setAlignment(Qt::AlignHCenter);
    if (captionIsOneWord(caption)) {
        m_caption->setMinimumScaleFactor(0.75);
    } else {
        m_caption->setWraps(true);
        m_caption->setMaxLines(2);
    }
    stack->addWidget(m_number);
    stack->addWidget(m_caption);
    setAccessibleName(caption);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::StaticText, formatted(value)));
}

void MacFigure::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_number->setText(formatted(value));
    macSetAccessibleValue(this, formatted(value));
}

bool macTipIsHidden(bool dismissed, MacTipKind tip, const QString& frontDoor)
{
    if (dismissed)
        return true;
    return tip != MacTipKind::rapidEntry && frontDoor != QLatin1String("page");
}

namespace {

class KitAnnounceOnShow : public QObject {
public:
    KitAnnounceOnShow(QWidget* widget, QString text) : QObject(widget), m_text(std::move(text))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            macAnnounce(watched, m_text);
        return false;
    }

private:
    QString m_text;
};

} // namespace

void macAnnouncesOnAppear(QWidget* widget, const QString& text)
{
    new KitAnnounceOnShow(widget, text);
}

} // namespace tev
