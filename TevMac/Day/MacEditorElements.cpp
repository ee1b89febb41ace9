#include "TevMac/Day/MacEditorElements.h"

#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacInkCaret.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacThemedStyle.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

namespace tev {

namespace {

using ElementWeight = TevFontMemo::Weight;

// A line whose Return is its own submit, not the card's default button.
class ElementSubmittingLine : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

QColor elementInk(const QWidget* widget)
{
    return macResolve(widget, ThemeInkStyle {});
}

// The two glyphs of the event pop-up's fact fields, drawn where the kit has no symbol.
void elementPaintFactGlyph(QPainter& p, const QString& name, const QRectF& box, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    if (name == u"mappin.and.ellipse") {
        // A pin over the ellipse of its shadow.
        QPainterPath pin;
        pin.moveTo(c.x(), c.y() + 3);
        pin.cubicTo(c.x() - 6, c.y() - 3, c.x() - 4, c.y() - 8, c.x(), c.y() - 8);
        pin.cubicTo(c.x() + 4, c.y() - 8, c.x() + 6, c.y() - 3, c.x(), c.y() + 3);
        p.drawPath(pin);
        p.drawEllipse(QPointF(c.x(), c.y() - 4), 1.4, 1.4);
        p.drawEllipse(QPointF(c.x(), c.y() + 5.5), 5, 1.6);
    } else if (name == u"link") {
        // Two links of a chain, turned a quarter of a half turn.
        p.translate(c);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-7, -2.5, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(-1, -2.5, 8, 5), 2.5, 2.5);
    } else {
        p.drawEllipse(c, 4.5, 4.5);
    }
    p.restore();
}

} // namespace

// ---- Panel and ink card

MacEditorPanel::MacEditorPanel(QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(16, 6, 16, 6);
    m_rows->setSpacing(0);
}

void MacEditorPanel::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void MacEditorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(macRoundedRect(QRectF(rect()), 14), macResolve(this, MacWashStyle { 0.16 }));
}

MacEditorInkCard::MacEditorInkCard(QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(18, 14, 18, 14);
    m_rows->setSpacing(12);
    TevOnInkKey::set(this, true);
}

void MacEditorInkCard::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void MacEditorInkCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    macPaintInkSurface(p, this, QRectF(rect()), 14, false);
}

// ---- Rows

MacEditorPanelRow::MacEditorPanelRow(const QString& label, const std::optional<QString>& detail,
                                     Qt::Alignment valueAlignment, QWidget* value, QWidget* parent)
    : QWidget(parent), m_label(new MacTextView(label)), m_layout(new QHBoxLayout(this))
{
    m_label->setInk(macInk());
    auto* labels = new QVBoxLayout;
    labels->setSpacing(3);
    labels->addWidget(m_label);
    if (detail && !detail->isEmpty()) {
        // Hyphens between letters do not break the detail line.
        QString kept = *detail;
        for (qsizetype i = 1; i + 1 < kept.size(); ++i)
            if (kept[i] == u'-' && kept[i - 1].isLetter() && kept[i + 1].isLetter())
                kept[i] = QChar(0x2011);
        m_detail = new MacTextView(kept);
        m_detail->setFont(TevFontMemo::system(12, ElementWeight::regular));
        m_detail->setInk(macMetaInk());
        m_detail->setWraps(true);
        labels->addWidget(m_detail);
    }
    m_layout->setSpacing(12);
    m_layout->addLayout(labels);
    m_layout->addStretch(1);
    if (value)
        m_layout->addWidget(value, 0, valueAlignment == Qt::AlignTop ? Qt::AlignTop : Qt::AlignVCenter);
    applyRegister();
}

void MacEditorPanelRow::applyRegister()
{
    const bool page = MacEnvironment::read<MacEnv::RowRegister>(this) == MacRowRegister::page;
    m_label->setFont(TevFontMemo::system(page ? 15 : 13.5, ElementWeight::medium));
    const int pad = page ? 11 : 9;
    m_layout->setContentsMargins(0, pad, 0, pad);
    setMinimumHeight(page ? 44 : 0);
}

bool MacEditorPanelRow::event(QEvent* event)
{
    if (event->type() == MacEnvironmentChangeEvent::eventType())
        applyRegister();
    return QWidget::event(event);
}

MacEditorCardRow::MacEditorCardRow(const QString& label, QWidget* value, QWidget* parent)
    : QWidget(parent), m_label(new MacTextView(label))
{
    m_label->setFont(TevFontMemo::system(13.5, ElementWeight::semibold));
    m_label->setInk(macInk());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (value)
        layout->addWidget(value, 0, Qt::AlignVCenter);
}

// ---- Title field

MacEditorTitleField::MacEditorTitleField(const QString& prompt, const std::optional<QString>& label,
                                         std::function<void(const QStringList&)> onLines, std::function<void()> onSubmit,
                                         QWidget* parent)
    : MacGrowingTextEdit(TevFontMemo::serif(22, ElementWeight::regular), 3, 0, 0, parent), m_prompt(prompt),
      m_onLines(std::move(onLines)), m_onSubmit(std::move(onSubmit))
{
    setAccessibleName(label.value_or(prompt));
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    // Clear ground, text in the theme's ink, followed through appearance changes.
    macFollowThemeInk(this);
    connect(this, &QPlainTextEdit::textChanged, this, &MacEditorTitleField::changed);
}

void MacEditorTitleField::setText(const QString& text)
{
    if (text == toPlainText())
        return;
    m_writing = true;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    m_writing = false;
}

int MacEditorTitleField::heightCap() const
{
    return int(std::ceil(4 * (TevFontMemo::lineHeight(font()) + 3)));
}

void MacEditorTitleField::capHeight()
{
    // At most four lines show; longer names scroll inside the field.
    const bool over = MacGrowingTextEdit::heightForWidth(width() > 0 ? width() : 300) > heightCap();
    if (over && height() != heightCap())
        setFixedHeight(heightCap());
    setVerticalScrollBarPolicy(over ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void MacEditorTitleField::resizeEvent(QResizeEvent* event)
{
    MacGrowingTextEdit::resizeEvent(event);
    capHeight();
}

void MacEditorTitleField::changed()
{
    capHeight();
    if (m_writing)
        return;
    const QString text = toPlainText();
    if (holdsLineBreak(text)) {
        entryLineChange(
            text, [this](const QString& joined) { setText(joined); },
            [this](const QStringList& lines) {
                if (m_onLines) {
                    m_onLines(lines);
                } else {
                    setText(lines.join(u' '));
                }
            });
    }
    emit textEdited(toPlainText());
}

QSize MacEditorTitleField::sizeHint() const
{
    QSize size = MacGrowingTextEdit::sizeHint();
    size.setHeight(heightForWidth(width() > 0 ? width() : 300));
    return size;
}

int MacEditorTitleField::heightForWidth(int width) const
{
    return std::min(MacGrowingTextEdit::heightForWidth(width), heightCap());
}

void MacEditorTitleField::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        if (m_onSubmit)
            m_onSubmit();
        event->accept();
        return;
    }
    MacGrowingTextEdit::keyPressEvent(event);
}

MacSheet* MacEditorTitleField::paperSheet() const
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* sheet = qobject_cast<MacSheet*>(up))
            return sheet;
    return nullptr;
}

void MacEditorTitleField::showEvent(QShowEvent* event)
{
    MacGrowingTextEdit::showEvent(event);
    // On a card the field lays the card's own paper under its text and is opaque: a key then
    // repaints the field alone, not the card, the scrim and the page beneath it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, paperSheet() != nullptr);
}

void MacEditorTitleField::paintEvent(QPaintEvent* event)
{
    if (MacSheet* sheet = paperSheet(); sheet && viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        QPainter paper(viewport());
        paper.setClipRect(event->rect());
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(sheet);
        const QPoint at = viewport()->mapTo(sheet, QPoint());
        ThemeBackgroundView{env.appTheme, env.colorScheme}.paint(paper, QRectF(sheet->rect()).translated(-at),
                                                                 sheet->layoutDirection());
    }
    MacGrowingTextEdit::paintEvent(event);
    if (!document()->isEmpty())
        return;
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(macResolve(this, MacPromptInkStyle {}));
    p.drawText(QRectF(viewport()->rect()).adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_prompt);
}

// ---- Time field

MacEditorTimeField::MacEditorTimeField(const QString& label, std::function<void()> onCommit, QWidget* parent)
    : QLineEdit(parent), m_caret(new MacInkCaret(this))
{
    setAccessibleName(label);
    setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 13.5, ElementWeight::medium));
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Clear ground, text in the theme's ink, followed through appearance changes.
    macFollowThemeInk(this);
    setFixedSize(sizeHint());
    connect(this, &QLineEdit::returnPressed, this, [onCommit = std::move(onCommit)] {
        if (onCommit)
            onCommit();
    });
}

void MacEditorTimeField::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    // Return is the field's own commit; it does not go on to the card's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

QSize MacEditorTimeField::sizeHint() const
{
    return QSize(84, int(std::ceil(TevFontMemo::lineHeight(TevFontMemo::system(13.5, ElementWeight::medium)))) + 12);
}

void MacEditorTimeField::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(macRoundedRect(QRectF(rect()), 8), macResolve(this, MacInkWashStyle { washOpacity() }));
    }
    QLineEdit::paintEvent(event);
}

// ---- Fact field

MacEditorFactField::MacEditorFactField(const QString& prompt, const QString& glyph, std::function<void()> onSubmit,
                                       QWidget* parent)
    : QWidget(parent), m_field(new ElementSubmittingLine(this)), m_glyph(glyph)
{
    m_field->setPlaceholderText(prompt);
    m_field->setAccessibleName(prompt);
    m_field->setFrame(false);
    m_field->setFont(TevFontMemo::serif(15, ElementWeight::regular));
    macFollowThemeInk(m_field);
    m_field->setFixedHeight(int(std::ceil(TevFontMemo::lineHeight(m_field->font()))));
    m_field->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14 + 16 + 8, 10, 14, 10);
    layout->addWidget(m_field);
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, [onSubmit = std::move(onSubmit)] {
        if (onSubmit)
            onSubmit();
    });
}

bool MacEditorFactField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void MacEditorFactField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    p.fillPath(macRoundedRect(QRectF(rect()), 12), macResolve(this, MacControlWashStyle { focused ? 0.28 : 0.16, focused }));
    const QColor meta = macResolve(this, ThemeInkMetaStyle {});
    const QRectF box(14, (height() - 16) / 2.0, 16, 16);
    if (macHasSymbol(m_glyph)) {
        macPaintSymbol(p, m_glyph, box.adjusted(2, 2, -2, -2), meta);
    } else {
        elementPaintFactGlyph(p, m_glyph, box, meta);
    }
}

// ---- Notes pad

MacEditorNotesPad::MacEditorNotesPad(const QString& prompt, QWidget* parent)
    : MacGrowingTextEdit(TevFontMemo::serif(15, ElementWeight::regular), 4, 5, 66, parent), m_prompt(prompt)
{
    setAccessibleName(prompt);
    viewport()->setAutoFillBackground(false);
    // Clear ground, text in the theme's ink, followed through appearance changes.
    macFollowThemeInk(this);
    document()->setDocumentMargin(0);
}

void MacEditorNotesPad::keyPressEvent(QKeyEvent* event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        event->accept();
        // The text edit refuses to move on while it takes Tab itself: ask the widget chain.
        QWidget::focusNextPrevChild(!back);
        return;
    }
    MacGrowingTextEdit::keyPressEvent(event);
}

void MacEditorNotesPad::paintEvent(QPaintEvent* event)
{
    MacGrowingTextEdit::paintEvent(event);
    if (!showsPrompt())
        return;
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(macResolve(this, MacFaintInkStyle {}));
    // Behind the first line, where typed text starts.
    p.drawText(QRectF(viewport()->rect()), Qt::AlignLeft | Qt::AlignTop, m_prompt);
}

// ---- Chip

MacEditorChip::MacEditorChip(const QString& title, bool isDoor, const std::optional<QString>& help,
                             std::function<void()> action, QWidget* parent)
    : MacPlainButton(parent), m_title(title), m_isDoor(isDoor), m_wash(this, 0.14)
{
    setAccessibleName(title);
    if (help)
        setToolTip(*help);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void MacEditorChip::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize MacEditorChip::sizeHint() const
{
    const QFontMetricsF metrics(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 13.5, ElementWeight::medium));
    double w = metrics.horizontalAdvance(m_title) + 22;
    if (m_isDoor)
        w += 6 + QFontMetricsF(TevFontMemo::system(13, ElementWeight::semibold)).horizontalAdvance(QStringLiteral("›"));
    return QSize(int(std::ceil(w)), int(std::ceil(metrics.height())) + 12);
}

void MacEditorChip::stateChanged()
{
    // The same 0.15-second ease-out with or without Reduce Motion.
    m_wash.animateTo(hovering() ? 0.22 : 0.14, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15));
}

void MacEditorChip::paintFace(QPainter& p)
{
    const QRectF r(rect());
    p.fillPath(macRoundedRect(r, 8), macResolve(this, MacInkWashStyle { m_wash.value() }));
    const QColor ink = elementInk(this);
    const QFont font = TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 13.5, ElementWeight::medium);
    p.setFont(font);
    p.setPen(ink);
    const QRectF text = r.adjusted(11, 6, -11, -6);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (!m_isDoor)
        return;
    const QFont markFont = TevFontMemo::system(13, ElementWeight::semibold);
    const double markWidth = QFontMetricsF(markFont).horizontalAdvance(QStringLiteral("›"));
    const QPointF centre(text.right() - markWidth / 2, text.center().y());
    p.save();
    p.translate(centre);
    p.rotate(90); // the door mark points down
    p.setFont(markFont);
    p.drawText(QRectF(-markWidth, -markWidth, 2 * markWidth, 2 * markWidth), Qt::AlignCenter, QStringLiteral("›"));
    p.restore();
}

// ---- Foot

MacEditorFoot::MacEditorFoot(std::optional<Act> leading, std::optional<Act> cancel, std::optional<Act> confirm,
                             bool confirmIsDefault, QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    setActs(std::move(leading), std::move(cancel), std::move(confirm), confirmIsDefault);
}

MacActionButton* MacEditorFoot::makeButton(const std::optional<Act>& act, bool primary)
{
    if (!act)
        return nullptr;
    auto* button = new MacActionButton(act->title,
                                       { primary ? MacButtonRole::primary : MacButtonRole::quiet, MacButtonSize::regular },
                                       this);
    button->setCallerEnabled(act->isEnabled);
    connect(button, &QAbstractButton::clicked, this, [this, which = m_building] {
        const std::optional<Act>& current = which == Building::leading ? m_leadingAct
                                            : which == Building::cancel ? m_cancelAct
                                                                        : m_confirmAct;
        if (current && current->isEnabled && current->action)
            current->action();
    });
    return button;
}

void MacEditorFoot::setActs(std::optional<Act> leading, std::optional<Act> cancel, std::optional<Act> confirm,
                            bool confirmIsDefault)
{
    const auto sameTitle = [](const std::optional<Act>& act, const MacActionButton* button) {
        return act ? button && button->text() == act->title : !button;
    };
    if (sameTitle(leading, m_leading) && sameTitle(cancel, m_cancel) && sameTitle(confirm, m_confirm)) {
        // The same buttons: only their states and acts move on (a card refreshes on every key).
        const auto update = [](MacActionButton* button, const std::optional<Act>& act) {
            if (button)
                button->setCallerEnabled(act->isEnabled);
        };
        update(m_leading, leading);
        update(m_cancel, cancel);
        update(m_confirm, confirm);
        m_leadingAct = std::move(leading);
        m_cancelAct = std::move(cancel);
        m_confirmAct = std::move(confirm);
        m_confirmIsDefault = confirmIsDefault;
        return;
    }
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_building = Building::leading;
    m_leading = makeButton(leading, false);
    m_building = Building::cancel;
    m_cancel = makeButton(cancel, false);
    m_building = Building::confirm;
    m_confirm = makeButton(confirm, true);
    m_leadingAct = std::move(leading);
    m_cancelAct = std::move(cancel);
    m_confirmAct = std::move(confirm);
    m_confirmIsDefault = confirmIsDefault;
    if (m_leading)
        m_layout->addWidget(m_leading);
    m_layout->addStretch(1);
    m_layout->addSpacing(8 - m_layout->spacing() > 0 ? 8 - m_layout->spacing() : 0);
    if (m_cancel)
        m_layout->addWidget(m_cancel);
    if (m_confirm)
        m_layout->addWidget(m_confirm);
}

bool MacEditorFoot::handleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancelAct) {
        if (m_cancelAct->isEnabled && m_cancelAct->action)
            m_cancelAct->action();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_confirmIsDefault && m_confirmAct) {
        if (m_confirmAct->isEnabled && m_confirmAct->action && !event->isAutoRepeat())
            m_confirmAct->action();
        return true;
    }
    return false;
}

} // namespace tev
