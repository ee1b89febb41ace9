#include "TevMac/Kit/MacDoorRow.h"

#include "TevMac/Kit/MacFactRow.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

namespace {

const QString doorChevron = QStringLiteral("\u203A");

QFont doorVerbFont()
{
    return TevFontMemo::system(12.5, TevFontMemo::Weight::semibold);
}

QFont doorChevronFont()
{
    return TevFontMemo::system(15, TevFontMemo::Weight::medium);
}

} // namespace

QString macDoorRowSpokenValue(const MacDoorMark& mark)
{
    if (mark.kind != MacDoorMark::Kind::disclosure)
        return {};
    //: The spoken state of a settings row that unfolds a section in place.
    return mark.isOpen ? QCoreApplication::translate("MacDoorRow", "Expanded")
                       : QCoreApplication::translate("MacDoorRow", "Collapsed");
}

MacDoorRow::MacDoorRow(const QString& label, Options options, std::function<void()> action, QWidget* parent)
    : MacPlainButton(parent), m_options(std::move(options)), m_wash(this, 0), m_turn(this, 0)
{
    setText(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });

    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);
    auto* lead = new QHBoxLayout;
    lead->setSpacing(6);
    if (m_options.marksAlert) {
        m_alert = new MacSymbolView(QStringLiteral("exclamationmark.circle.fill"), 14, this);
        lead->addWidget(m_alert, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    m_label = new MacTextView(label, this);
    m_label->setWraps(true);
    m_label->setInk(macInk());
    column->addWidget(m_label);
    if (m_options.detail && !m_options.detail->isEmpty()) {
        m_detail = new MacRowDetailText(keepingHyphenatedWordsTogether(*m_options.detail), this);
        column->addWidget(m_detail);
    }
    lead->addLayout(column, 1);
    m_row->addLayout(lead, 1);
    m_row->addSpacing(12 + 16);
    if (m_options.value && !m_options.value->isEmpty()) {
        m_value = new MacFactValue(*m_options.value, m_options.valueFit, this);
        if (m_options.valueFit == MacFactValue::Fit::oneLineMiddle)
            m_value->setToolTip(*m_options.value);
        m_row->addWidget(m_value, 0, Qt::AlignVCenter);
        m_row->addSpacing(16);
    }
    m_markBox = new QWidget(this);
    m_row->addWidget(m_markBox, 0, Qt::AlignVCenter);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyRegister();
    refreshMark();
    setEnabled(m_options.isEnabled);
}

void MacDoorRow::setMark(const MacDoorMark& mark)
{
    if (mark == m_options.mark)
        return;
    const bool turns = mark.kind == MacDoorMark::Kind::disclosure && m_options.mark.kind == MacDoorMark::Kind::disclosure;
    m_options.mark = mark;
    const double turn = mark.kind == MacDoorMark::Kind::disclosure && mark.isOpen ? 90 : 0;
    m_turn.animateTo(turn, MacMotion::hover(), turns && !reduceMotion());
    refreshMark();
    stateChanged();
}

QSizeF MacDoorRow::markSize() const
{
    switch (m_options.mark.kind) {
    case MacDoorMark::Kind::verb: {
        const QFontMetricsF fm(doorVerbFont());
        // The pill's own 6 points above and below are taken back, so it never makes the row taller.
        return QSizeF(std::ceil(fm.horizontalAdvance(m_options.mark.verb)) + 24, std::ceil(fm.height()));
    }
    case MacDoorMark::Kind::disclosure:
    case MacDoorMark::Kind::door: {
        const QFontMetricsF fm(doorChevronFont());
        const double side = std::ceil(std::max(fm.horizontalAdvance(doorChevron), fm.height()));
        return QSizeF(side, side);
    }
    case MacDoorMark::Kind::none:
        return QSizeF(0, 0);
    }
    return {};
}

void MacDoorRow::refreshMark()
{
    const QSizeF size = markSize();
    m_markBox->setFixedSize(size.toSize());
    m_markBox->setVisible(m_options.mark.kind != MacDoorMark::Kind::none);
    if (m_options.mark.kind == MacDoorMark::Kind::disclosure && !m_turn.isAnimating())
        m_turn.jumpTo(m_options.mark.isOpen ? 90 : 0);
    QStringList spoken { text() };
    if (m_detail)
        spoken << m_detail->text();
    if (m_value)
        spoken << m_value->text();
    if (m_options.mark.kind == MacDoorMark::Kind::verb)
        spoken << m_options.mark.verb;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Button, macDoorRowSpokenValue(m_options.mark)));
    update();
}

void MacDoorRow::applyRegister()
{
    const bool page = MacEnvironment::read<MacEnv::RowRegister>(this) == MacRowRegister::page;
    const MacRowRegisterMetrics m = MacRowRegisterMetrics::of(page ? MacRowRegister::page : MacRowRegister::standard);
    m_label->setFont(TevFontMemo::system(m.labelSize, TevFontMemo::Weight::medium));
    const int pad = int(std::lround(m.verticalPadding));
    m_row->setContentsMargins(washBleed, pad, washBleed, pad);
    setMinimumHeight(int(std::lround(m.minimumHeight)));
}

bool MacDoorRow::event(QEvent* e)
{
    // Events may arrive while the base class is built, before the row's own parts exist.
    if ((e->type() == MacEnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange) && m_markBox)
        applyRegister();
    return MacPlainButton::event(e);
}

void MacDoorRow::stateChanged()
{
    m_wash.animateTo(isWashed() ? 0.2 : 0, MacMotion::hover());
    update();
}

QSize MacDoorRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize MacDoorRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void MacDoorRow::paintFace(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = themeEnvironment();
    const QRectF all(rect());
    const MacShape rowShape { 9.0 };
    if (m_wash.value() > 0)
        p.fillPath(rowShape.path(all), macColor(MacWashStyle { m_wash.value() }.resolve(env)));
    macPaintContrastEdge(p, this, all, rowShape, isWashed());

    const QRectF box(m_markBox->geometry());
    const ThemeRGBA ink = ThemeInkStyle {}.resolve(env);
    switch (m_options.mark.kind) {
    case MacDoorMark::Kind::verb: {
        const QRectF pill = box;
        const QRectF capsule(pill.left(), pill.center().y() - (pill.height() + 12) / 2, pill.width(), pill.height() + 12);
        const bool firm = isFirm();
        p.fillPath(macCapsule(capsule), macColor(MacControlWashStyle { pillOpacity(), firm }.resolve(env)));
        macPaintContrastEdge(p, this, capsule, MacShape {}, true);
        p.setFont(doorVerbFont());
        p.setPen(macColor(ink));
        p.drawText(capsule, Qt::AlignCenter, m_options.mark.verb);
        break;
    }
    case MacDoorMark::Kind::disclosure:
    case MacDoorMark::Kind::door: {
        p.save();
        p.translate(box.center());
        p.rotate(m_options.mark.kind == MacDoorMark::Kind::disclosure ? m_turn.value() : 0);
        p.setFont(doorChevronFont());
        p.setPen(macColor(ink.withOpacity(chevronOpacity())));
        const QRectF glyph(-box.width() / 2, -box.height() / 2, box.width(), box.height());
        p.drawText(glyph, Qt::AlignCenter, doorChevron);
        p.restore();
        break;
    }
    case MacDoorMark::Kind::none:
        break;
    }
}

} // namespace tev
