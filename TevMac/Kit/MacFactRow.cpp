#include "TevMac/Kit/MacFactRow.h"

#include "TevMac/Kit/MacErrorLine.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacSpinner.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

namespace {

bool factIsRegisterEvent(QEvent* e)
{
    return e->type() == QEvent::ParentChange
        || (e->type() == MacEnvironmentChangeEvent::eventType()
            && std::string_view(static_cast<MacEnvironmentChangeEvent*>(e)->key()) == MacEnv::RowRegister::name);
}

MacRowRegister factRegister(const QWidget* w)
{
    return MacEnvironment::read<MacEnv::RowRegister>(w);
}

QString factSpokenText(const QWidget* w)
{
    if (auto* text = qobject_cast<const MacTextView*>(w))
        return text->text();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    return w->accessibleName();
}

} // namespace

MacRowRegisterMetrics MacRowRegisterMetrics::of(MacRowRegister reg, MacFactRowDensity density)
{
    const bool page = reg == MacRowRegister::page;
    MacRowRegisterMetrics m { page ? 15.0 : 14.0, page ? 15.0 : 14.0, page ? 13.5 : 13.0, page ? 11.0 : 10.0,
                              page ? 44.0 : 42.0 };
    if (density == MacFactRowDensity::compact) {
        m.verticalPadding = 6;
        m.minimumHeight = 30;
    }
    return m;
}

MacRowDetailText::MacRowDetailText(const QString& text, QWidget* parent) : MacTextView(text, parent)
{
    setWraps(true);
    setBalancedMeasure(420);
    setInk(macReadInk());
    applyRegister();
}

void MacRowDetailText::applyRegister()
{
    setFont(TevFontMemo::system(MacRowRegisterMetrics::of(factRegister(this)).detailSize, TevFontMemo::Weight::regular));
}

bool MacRowDetailText::event(QEvent* e)
{
    if (factIsRegisterEvent(e))
        applyRegister();
    return MacTextView::event(e);
}

MacRowDetailRichText::MacRowDetailRichText(const QString& html, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setWordWrap(true);
    setMaximumWidth(420);
    setText(html);
    applyRegister();
}

void MacRowDetailRichText::applyRegister()
{
    setFont(TevFontMemo::system(MacRowRegisterMetrics::of(factRegister(this)).detailSize, TevFontMemo::Weight::regular));
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ThemeInkReadStyle {}.resolve(env).toQColor());
    // Links and tinted runs take the theme's ink.
    pal.setColor(QPalette::Link, ThemeInkStyle {}.resolve(env).toQColor());
    setPalette(pal);
}

bool MacRowDetailRichText::event(QEvent* e)
{
    if (factIsRegisterEvent(e) || e->type() == QEvent::Show)
        applyRegister();
    return QLabel::event(e);
}

void macFactRowSpeech(QWidget* row, bool readsAsOne)
{
    if (!readsAsOne)
        return;
    QStringList parts;
    for (QWidget* child : row->findChildren<QWidget*>()) {
        if (child->isHidden() || qobject_cast<MacSpinner*>(child))
            continue;
        const QString text = factSpokenText(child);
        if (!text.isEmpty() && !parts.contains(text))
            parts << text;
        macSetAccessible(child, MacAccessibleDescription::hidden());
    }
    row->setAccessibleName(parts.join(QStringLiteral(", ")));
    macSetAccessible(row, MacAccessibleDescription::of(QAccessible::StaticText));
}

MacFactRow::MacFactRow(const QString& label, Options options, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_labelText(label), m_options(std::move(options)), m_trailing(trailing)
{
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* labelLine = new QHBoxLayout;
    labelLine->setSpacing(8);
    m_label = new MacTextView(label, this);
    m_label->setWraps(true);
    m_label->setInk(macInk());
    labelLine->addWidget(m_label, 0, Qt::AlignTop);
    m_spinnerHolder = new QWidget(this);
    m_spinner = new MacSpinner(16, m_spinnerHolder);
    m_spinnerHolder->setVisible(m_options.isWorking);
    labelLine->addWidget(m_spinnerHolder, 0, Qt::AlignTop);
    labelLine->addStretch(1);
    column->addLayout(labelLine);

    const bool rich = m_options.attributedDetail && !m_options.attributedDetail->isEmpty();
    if (rich) {
        auto* detail = new MacRowDetailRichText(*m_options.attributedDetail, this);
        connect(detail, &QLabel::linkActivated, this, &MacFactRow::linkActivated);
        m_detail = detail;
    } else if (m_options.detail && !m_options.detail->isEmpty()) {
        switch (m_options.detailRole) {
        case MacRowDetailRole::meaning:
            m_detail = new MacRowDetailText(keepingHyphenatedWordsTogether(*m_options.detail), this);
            break;
        case MacRowDetailRole::fact: {
            auto* fact = new MacTextView(*m_options.detail, this);
            m_detail = fact;
            break;
        }
        case MacRowDetailRole::error:
            m_detail = new MacErrorLine(*m_options.detail, Qt::AlignLeading, this);
            break;
        }
    }
    if (m_detail)
        column->addWidget(m_detail);
    m_row->addLayout(column, 1);
    m_row->addSpacing(12);
    m_trailingBox = new QWidget(this);
    auto* trailingLayout = new QHBoxLayout(m_trailingBox);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    if (trailing)
        trailingLayout->addWidget(trailing);
    else
        m_trailingBox->hide();
    const Qt::Alignment along = m_options.trailingAlignment & Qt::AlignVertical_Mask;
    m_row->addWidget(m_trailingBox, 0, along ? along : Qt::AlignVCenter);
    applyRegister();
    macFactRowSpeech(this, m_options.readsAsOne);
}

void MacFactRow::setWorking(bool working)
{
    m_options.isWorking = working;
    m_spinnerHolder->setVisible(working);
    placeSpinner();
}

void MacFactRow::applyRegister()
{
    const MacRowRegister reg = factRegister(this);
    const MacRowRegisterMetrics m = MacRowRegisterMetrics::of(reg, m_options.density);
    m_label->setFont(TevFontMemo::system(m.labelSize, TevFontMemo::Weight::medium));
    if (m_detail && m_options.detailRole == MacRowDetailRole::fact && qobject_cast<MacTextView*>(m_detail)
        && !qobject_cast<MacRowDetailText*>(m_detail)) {
        auto* fact = static_cast<MacTextView*>(m_detail);
        fact->setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, m.detailSize, TevFontMemo::Weight::regular));
        fact->setInk(reg == MacRowRegister::page ? macReadInk() : macMetaInk());
    }
    // The trailing element takes the row's font unless it sets its own.
    m_trailingBox->setFont(TevFontMemo::system(m.trailingSize, TevFontMemo::Weight::regular));
    const int pad = int(std::lround(m.verticalPadding));
    m_row->setContentsMargins(0, pad, 0, pad);
    setMinimumHeight(int(std::lround(m.minimumHeight)));
    placeSpinner();
}

void MacFactRow::placeSpinner()
{
    // The spinner's centre sits half a cap height above the label's first baseline.
    const QFont capFont = TevFontMemo::system(m_label->textFont().pointSizeF(), TevFontMemo::Weight::medium);
    const double centre = m_label->firstBaseline() - TevFontMemo::capHeight(capFont) / 2;
    const int top = std::max(0, int(std::lround(centre - 8)));
    m_spinnerHolder->setFixedSize(16, top + 16);
    m_spinner->move(0, top);
}

bool MacFactRow::event(QEvent* e)
{
    if (factIsRegisterEvent(e) && m_trailingBox)
        applyRegister();
    return QWidget::event(e);
}

} // namespace tev
