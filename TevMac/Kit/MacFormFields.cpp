#include "TevMac/Kit/MacFormFields.h"
#include "TevMac/Kit/MacThemedStyle.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

using W = TevFontMemo::Weight;

QFont MacFieldSurface::wordsFont(Words words)
{
    return words == Words::tool ? TevFontMemo::system(14, W::regular) : TevFontMemo::serif(15, W::regular);
}

MacFieldSurface::MacFieldSurface(QWidget* editor, Options options, QWidget* parent)
    : MacFieldSurface(editor, options, wordsFont(options.words), parent)
{
}

MacFieldSurface::MacFieldSurface(QWidget* editor, Options options, QFont font, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_options(options), m_wash(this, 0.16)
{
    auto* layout = new QVBoxLayout(this);
    const int v = int(std::round(options.verticalPadding));
    const int h = int(std::round(options.horizontalPadding));
    layout->setContentsMargins(h, v, h, v);
    layout->addWidget(editor);
    editor->setFont(font);
    editor->setAutoFillBackground(false);
    editor->setAttribute(Qt::WA_TranslucentBackground);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setFrame(false);
        line->setTextMargins(0, 0, 0, 0);
        line->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
        text->setFrameShape(QFrame::NoFrame);
        text->viewport()->setAutoFillBackground(false);
        text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    }
    editor->installEventFilter(this);
    applyInk();
}

void MacFieldSurface::applyInk()
{
    // Only the text roles are the editor's own, so the rest still follows its window.
    m_editor->setPalette(macTextFieldPalette(ThemeEnvironmentValues::of(this)));
}

bool MacFieldSurface::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_editor && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        m_focused = e->type() == QEvent::FocusIn;
        m_wash.animateTo(washIsFirm() ? 0.28 : 0.16, MacMotion::orReduced(this, MacMotion::hover()));
    }
    return QWidget::eventFilter(watched, e);
}

bool MacFieldSurface::event(QEvent* e)
{
    // The editor's text colours are a palette: resolve them again wherever the theme may differ.
    if (e->type() == MacEnvironmentChangeEvent::eventType() || e->type() == MacAppearanceChangeEvent::eventType()
        || e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
        applyInk();
    return QWidget::event(e);
}

void MacFieldSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const MacShape shape { m_options.cornerRadius };
    p.fillPath(shape.path(r), macResolve(this, MacControlWashStyle { m_wash.value(), washIsFirm() }));
    macPaintContrastEdge(p, this, r, shape);
}

QFont MacFormFieldSurface::fieldFont(bool isToken, bool isPageAnswer)
{
    if (isPageAnswer)
        return TevFontMemo::serif(22, W::regular);
    if (isToken)
        return TevFontMemo::mono(15, W::medium);
    return TevFontMemo::serif(15, W::regular);
}

double MacFormFieldSurface::lineHeight(bool isToken, bool isPageAnswer)
{
    if (isPageAnswer)
        return MacMetrics::largeFieldLine();
    return isToken ? MacMetrics::monoFieldLine() : MacMetrics::fieldLine();
}

MacFieldSurface::Options MacFormFieldSurface::optionsFor(bool isPageAnswer)
{
    if (isPageAnswer)
        return { Words::persons, true, 16, MacMetrics::largeFieldInset(), 20 };
    return { Words::persons, true, 12, 11, 14 };
}

MacFormFieldSurface::MacFormFieldSurface(QLineEdit* field, bool isToken, bool isPageAnswer, QWidget* parent)
    : MacFieldSurface(field, optionsFor(isPageAnswer), fieldFont(isToken, isPageAnswer), parent)
{
    field->setFixedHeight(int(std::ceil(lineHeight(isToken, isPageAnswer))));
}

MacGrowingTextEdit::MacGrowingTextEdit(const QFont& font, double lineSpacing, double lineFragmentPadding,
                                       double minHeight, QWidget* parent)
    : QPlainTextEdit(parent), m_lineSpacing(lineSpacing), m_padding(lineFragmentPadding), m_minHeight(minHeight)
{
    setFont(font);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QPlainTextEdit::textChanged, this, &MacGrowingTextEdit::grow);
    grow();
}

QString MacGrowingTextEdit::measuringText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    if (text.endsWith(QLatin1Char('\n')))
        return text + QLatin1Char(' ');
    return text;
}

double MacGrowingTextEdit::heightFor(double width) const
{
    QTextDocument mirror;
    mirror.setDefaultFont(font());
    mirror.setDocumentMargin(0);
    mirror.setPlainText(measuringText(toPlainText()));
    mirror.setTextWidth(std::max(1.0, width - 2 * m_padding));
    const int lines = [&] {
        int n = 0;
        for (QTextBlock b = mirror.begin(); b.isValid(); b = b.next())
            n += b.layout() ? b.layout()->lineCount() : 1;
        return n;
    }();
    const double height = mirror.size().height() + m_lineSpacing * std::max(0, lines - 1);
    return std::max(m_minHeight, std::ceil(height));
}

QSize MacGrowingTextEdit::sizeHint() const
{
    return QSize(QPlainTextEdit::sizeHint().width(), int(heightFor(width() > 0 ? width() : 300)));
}

int MacGrowingTextEdit::heightForWidth(int width) const
{
    return int(heightFor(width));
}

void MacGrowingTextEdit::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    grow();
}

void MacGrowingTextEdit::grow()
{
    const int h = int(heightFor(width() > 0 ? width() : 300));
    if (h != minimumHeight() || h != maximumHeight())
        setFixedHeight(h);
}

MacFieldLabel::MacFieldLabel(const QString& text, Emphasis emphasis, QWidget* parent) : MacTextView(text, parent)
{
    if (emphasis == Emphasis::quiet) {
        setFont(TevFontMemo::system(12.5, W::medium));
        setInk(macMetaInk());
    } else {
        setFont(TevFontMemo::system(14, W::semibold));
        setInk(macReadInk());
        setWraps(true);
    }
}

MacFormField::MacFormField(const std::optional<QString>& label, QWidget* field, QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    if (label && !label->isEmpty()) {
        m_label = new MacFieldLabel(*label, MacFieldLabel::Emphasis::quiet, this);
        stack->addWidget(m_label);
    }
    stack->addWidget(field);
    if (m_label)
        setAccessibleName(*label);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Grouping));
}

QString MacEmailField::strippedAddress(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

MacEmailField::MacEmailField(const QString& placeholder, std::function<void()> onSubmit, QWidget* parent)
    : MacFormFieldSurface(new QLineEdit, false, false, parent)
{
    QLineEdit* line = field();
    line->setPlaceholderText(placeholder);
    line->setAccessibleName(tr("Email", "label above an email field"));
    line->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(line, &QLineEdit::textChanged, this, &MacEmailField::strip);
    connect(line, &QLineEdit::returnPressed, this, [onSubmit = std::move(onSubmit)] {
        if (onSubmit)
            onSubmit();
    });
}

void MacEmailField::strip()
{
    QLineEdit* line = field();
    const QString text = line->text();
    const QString stripped = strippedAddress(text);
    if (stripped == text)
        return;
    // Keep the caret after the same characters it followed.
    const int cursor = line->cursorPosition();
    const int removedBefore = int(cursor - strippedAddress(text.left(cursor)).size());
    line->setText(stripped);
    line->setCursorPosition(cursor - removedBefore);
}

} // namespace tev
