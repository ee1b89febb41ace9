#include "TevMac/Journal/MacJournalAnswerEditor.h"

#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalTextView.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacThemedStyle.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyleHints>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

namespace {

QString cardText(const char* source)
{
    return QCoreApplication::translate("MacJournalForm", source);
}

// Milliseconds on one monotonic clock, for telling the presses of a double click apart.
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

MacAnimation turnMotion(const QWidget* widget)
{
    return MacAnimation::ease(MacAnimation::Kind::easeOut, macReduceMotion(widget) ? 0.15 : 0.22);
}

constexpr double markSize = 10.5;
constexpr double doneFontSize = 13.5;
constexpr double chordFontSize = 12.5;

} // namespace

// ---- Question text

MacJournalQuestionText::MacJournalQuestionText(const QString& text, bool isDone, QWidget* parent) : MacTextView(text, parent)
{
    QFont font = TevFontMemo::serif(19, TevFontMemo::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.35625);
    setFont(font);
    setInk(macInk());
    setWraps(true);
    setAccessibleName(text);
    setDone(isDone);
}

void MacJournalQuestionText::setDone(bool isDone)
{
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Heading, isDone ? cardText("Done") : QString()));
}

// ---- Prompt

MacJournalCardPrompt::MacJournalCardPrompt(MacJournalField& field, MacJournalFormModel& model, MacJournalAnnouncer announce,
                                           std::function<void(const Uuid&)> onDeleteAnswer, QWidget* parent)
    : QWidget(parent), m_field(&field), m_model(&model), m_announce(std::move(announce)),
      m_onDeleteAnswer(std::move(onDeleteAnswer))
{
    m_text = new MacJournalQuestionText(field.question(), field.isDone() && field.hasWords(), this);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    for (auto signal : {&MacJournalField::textChanged, &MacJournalField::completedAtChanged, &MacJournalField::entryIdChanged})
        connect(&field, signal, this, &MacJournalCardPrompt::refresh);
}

void MacJournalCardPrompt::refresh()
{
    if (m_field)
        m_text->setDone(m_field->isDone() && m_field->hasWords());
}

void MacJournalCardPrompt::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_field && m_model)
        m_model->requestFocus(m_field->kind());
    QWidget::mouseReleaseEvent(event);
}

void MacJournalCardPrompt::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_field || !m_model)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(journalAnswerMenuItems(*m_field, *m_model, m_announce, m_onDeleteAnswer, menu));
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

// ---- Done capsule

MacJournalDoneButton::MacJournalDoneButton(const QString& kind, const QString& question, std::function<void()> onComplete,
                                           QWidget* parent)
    : MacPlainButton(parent, false), m_kind(kind), m_onComplete(std::move(onComplete)), m_wash(this, 0)
{
    setObjectName(QStringLiteral("tev.journal.done"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(cardText("Done (%1)").arg(chordText()));
    macCompletionToggleAccessibility(this, question, false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onComplete)
            m_onComplete();
    });
}

QString MacJournalDoneButton::chordText()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText);
}

QSize MacJournalDoneButton::sizeHint() const
{
    const QFontMetricsF done(TevFontMemo::system(doneFontSize, TevFontMemo::Weight::semibold));
    const QFontMetricsF chord(TevFontMemo::system(chordFontSize, TevFontMemo::Weight::medium));
    const double width = 18 + macSymbolSide(markSize) + 6 + done.horizontalAdvance(cardText("Done")) + 12
                         + chord.horizontalAdvance(chordText()) + 18;
    const double height = 8 + std::max(done.height(), chord.height()) + 8;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QPainterPath MacJournalDoneButton::hitShape() const
{
    return macCapsule(QRectF(rect()));
}

void MacJournalDoneButton::stateChanged()
{
    m_wash.animateTo(isHot() ? 0.14 : 0, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15));
}

void MacJournalDoneButton::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    p.fillPath(hitShape(), macColor(ThemeInkStyle {}.resolve(env).withOpacity(m_wash.value())));
    const QColor ink = macColor(ThemeInkStyle {}.resolve(env));
    const QFont doneFont = TevFontMemo::system(doneFontSize, TevFontMemo::Weight::semibold);
    const QFont chordFont = TevFontMemo::system(chordFontSize, TevFontMemo::Weight::medium);
    double x = 18;
    const double side = macSymbolSide(markSize);
    macPaintSymbol(p, QStringLiteral("checkmark"), QRectF(x, (height() - side) / 2, side, side), ink);
    x += side + 6;
    p.setFont(doneFont);
    p.setPen(ink);
    const double doneWidth = QFontMetricsF(doneFont).horizontalAdvance(cardText("Done"));
    p.drawText(QRectF(x, 0, doneWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, cardText("Done"));
    x += doneWidth + 12;
    p.setFont(chordFont);
    p.setPen(macColor(ThemeInkMetaStyle {}.resolve(env)));
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, chordText());
}

void MacJournalDoneButton::setQuestion(const QString& kind, const QString& question)
{
    m_kind = kind;
    macCompletionToggleAccessibility(this, question, false);
}

void MacJournalDoneButton::mousePressEvent(QMouseEvent* event)
{
    // The second press of a double click never completes: the card may already show the next
    // question under the pointer.
    const qint64 now = monotonicMs();
    const bool second = m_lastPressAt >= 0 && now - m_lastPressAt <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_lastPressAt = now;
    m_ignoringPress = second;
    if (second) {
        event->accept();
        return;
    }
    MacPlainButton::mousePressEvent(event);
}

void MacJournalDoneButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_lastPressAt = monotonicMs();
    event->accept();
}

// ---- Done mark

MacJournalDoneMark::MacJournalDoneMark(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tev.journal.doneMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

QSize MacJournalDoneMark::sizeHint() const
{
    const QFontMetricsF done(TevFontMemo::system(doneFontSize, TevFontMemo::Weight::semibold));
    return QSize(int(std::ceil(macSymbolSide(markSize) + 6 + done.horizontalAdvance(cardText("Done")) + 1)),
                 int(std::ceil(8 + done.height() + 8)));
}

void MacJournalDoneMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = macColor(ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(this)));
    const double side = macSymbolSide(markSize);
    macPaintSymbol(p, QStringLiteral("checkmark"), QRectF(0, (height() - side) / 2, side, side), ink);
    p.setFont(TevFontMemo::system(doneFontSize, TevFontMemo::Weight::semibold));
    p.setPen(ink);
    p.drawText(QRectF(side + 6, 0, width() - side - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, cardText("Done"));
}

// ---- Foot

MacJournalCardFoot::MacJournalCardFoot(MacJournalFormModel& model, std::function<void()> onClose,
                                       MacJournalAnnouncer announce, QWidget* parent)
    : QWidget(parent), m_model(&model), m_announce(std::move(announce))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch(1);
    m_close = new MacActionButton(cardText("Close"), {MacButtonRole::quiet, MacButtonSize::regular}, this);
    m_close->setObjectName(QStringLiteral("tev.journal.close"));
    connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    row->addWidget(m_close);
    // One capsule for the card's life; it completes the answer on stage when pressed.
    m_done = new MacJournalDoneButton(QString(), QString(), [this] {
        if (m_model && m_field)
            completeJournalAnswer(m_field->kind(), *m_model, m_announce);
    }, this);
    m_done->hide();
    row->addWidget(m_done);
    m_mark = new MacJournalDoneMark(this);
    m_mark->hide();
    row->addWidget(m_mark);
}

void MacJournalCardFoot::setField(MacJournalField* field)
{
    if (field != m_field) {
        for (auto& c : m_watch)
            disconnect(c);
        m_field = field;
        if (field) {
            m_watch[0] = connect(field, &MacJournalField::textChanged, this, &MacJournalCardFoot::refresh);
            m_watch[1] = connect(field, &MacJournalField::completedAtChanged, this, &MacJournalCardFoot::refresh);
            m_watch[2] = connect(field, &MacJournalField::entryIdChanged, this, &MacJournalCardFoot::refresh);
            m_done->setQuestion(field->kind(), field->question());
        }
    }
    refresh();
}

void MacJournalCardFoot::refresh()
{
    const bool completable = m_field && journalCanComplete(m_field->kind(), m_field->hasWords(), m_field->isDone());
    const bool doneWithWords = m_field && m_field->isDone() && m_field->hasWords();
    m_done->setVisible(completable);
    m_mark->setVisible(!completable && doneWithWords);
}

// ---- One answer

MacJournalAnswer::MacJournalAnswer(MacJournalField& field, MacJournalFormModel& model, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_field(&field), m_model(&model), m_hooks(std::move(hooks)), m_kind(field.kind())
{
    MacJournalTextView::Hooks view;
    QPointer<MacJournalFormModel> form(&model);
    const QString kind = m_kind;
    view.permitEdit = [form, kind](bool inserting) { return form && form->mayEdit(kind, inserting); };
    view.onEdit = [form, kind](const QString& text, bool inserting) { return form && form->edit(kind, text, inserting); };
    view.onFocusChange = [form, kind](bool focused) {
        if (!form)
            return;
        if (focused)
            form->focusGained(kind);
        else
            form->focusLost(kind);
    };
    view.onWindowWillClose = [form, kind] {
        if (form)
            form->endSitting(kind);
    };
    view.onTab = [this](bool forward) { return tab(forward); };
    view.onAdvance = [form, kind, announce = m_hooks.announce] { return form && advanceJournalAnswer(kind, *form, announce); };
    view.onEscape = [this] {
        if (m_hooks.onEscape)
            m_hooks.onEscape();
    };
    view.onNowhereToGo = [this] {
        if (m_hooks.onNowhereToGo)
            m_hooks.onNowhereToGo();
    };
    QPointer<MacJournalField> f(&field);
    view.contextMenuItems = [form, f, announce = m_hooks.announce, del = m_hooks.onDeleteAnswer](QObject* parent) {
        if (!form || !f)
            return QList<QAction*>();
        return journalAnswerMenuItems(*f, *form, announce, del, parent);
    };
    m_view = new MacJournalTextView(std::move(view), this);
    m_view->setObjectName(QStringLiteral("tev.journal.answer.") + m_kind);
    m_view->setAccessibleName(field.question());
    m_view->showAnswer(field.text(), field.replacementSerial());

    m_placeholder = new MacTextView(field.placeholder(), this);
    m_placeholder->setFont(TevFontMemo::serif(MacJournalTextView::fontSize, TevFontMemo::Weight::regular));
    m_placeholder->setInk([](const ThemeEnvironmentValues& env) { return MacFaintInkStyle {}.resolve(env); });
    m_placeholder->setWraps(true);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_placeholder, MacAccessibleDescription::hidden());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view->document(), &QTextDocument::contentsChanged, this, [this] {
        m_view->setFixedHeight(m_view->answerHeight());
        placePlaceholder();
    });
    connect(m_view, &QTextEdit::cursorPositionChanged, this, &MacJournalAnswer::keepCaretVisible);
    m_view->setFixedHeight(m_view->answerHeight());
    for (auto signal : {&MacJournalField::textChanged, &MacJournalField::replacementSerialChanged})
        connect(&field, signal, this, &MacJournalAnswer::refresh);
    connect(&model, &MacJournalFormModel::focusRequestChanged, this, &MacJournalAnswer::refresh);
    refresh();
}

double MacJournalAnswer::placeholderTopInset()
{
    static const double inset = [] {
        const double natural = TevFontMemo::lineHeight(TevFontMemo::serif(MacJournalTextView::fontSize, TevFontMemo::Weight::regular));
        return std::max(0.0, MacJournalTextView::lineHeight - natural) + 6;
    }();
    return inset;
}

void MacJournalAnswer::placePlaceholder()
{
    const bool shows = m_field && m_field->text().isEmpty() && !m_placeholder->text().isEmpty();
    m_placeholder->setVisible(shows && m_onStage);
    if (!shows)
        return;
    const int top = int(std::lround(placeholderTopInset()));
    m_placeholder->setGeometry(0, top, width(), std::max(0, height() - top));
    m_placeholder->raise();
}

void MacJournalAnswer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePlaceholder();
}

void MacJournalAnswer::setOnStage(bool onStage)
{
    m_onStage = onStage;
    m_view->setOnStage(onStage);
    // Hidden off stage, and so out of the accessibility tree too.
    setVisible(onStage);
    placePlaceholder();
    refresh();
}

void MacJournalAnswer::refresh()
{
    if (!m_field || !m_model)
        return;
    m_view->showAnswer(m_field->text(), m_field->replacementSerial());
    m_view->setInk(macColor(ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(this))));
    placePlaceholder();
    if (m_onStage)
        if (const auto& request = m_model->focusRequest(); request && request->kind == m_kind)
            m_view->requestFocusSerial(request->serial);
}

void MacJournalAnswer::keepCaretVisible()
{
    if (!m_onStage || !m_view->hasFocus() || !m_hooks.scrollArea)
        return;
    QScrollArea* area = m_hooks.scrollArea();
    if (!area || !area->widget())
        return;
    // The caret stays in view with 48 points of room below it.
    const QRect caret = m_view->cursorRect();
    const QPoint at = m_view->viewport()->mapTo(area->widget(), caret.center());
    area->ensureVisible(at.x(), at.y() + caret.height() / 2 + 48 / 2, 0, 48 / 2 + caret.height() / 2);
}

bool MacJournalAnswer::tab(bool forward)
{
    if (!m_model || m_model->finishingKind())
        return false;
    const auto next = MacJournalFormModel::neighbour(m_kind, m_model->order(), forward);
    if (!next)
        return false;
    m_model->requestFocus(*next);
    return true;
}

// ---- The card

MacJournalAnswerEditor::MacJournalAnswerEditor(MacJournalFormModel& model, const QString& kind, Hooks hooks, QWidget* parent)
    : MacEditorSheet(cardWidth, new QWidget, new MacJournalCardFoot(model, hooks.onClose, hooks.announce), parent),
      m_model(&model), m_kind(kind), m_hooks(std::move(hooks)), m_fade(this, 0)
{
    setObjectName(QStringLiteral("tev.journal.card"));
    setHoldsUnsavedWords(false);
    setKeptAcrossLock(std::nullopt);
    m_foot = findChild<MacJournalCardFoot*>();
    QWidget* content = body()->content();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_prompts = new QWidget(content);
    auto* prompts = new QVBoxLayout(m_prompts);
    prompts->setContentsMargins(0, 0, 0, 8);
    prompts->setSpacing(0);
    m_answers = new QWidget(content);
    auto* answers = new QVBoxLayout(m_answers);
    answers->setContentsMargins(0, 0, 0, 0);
    answers->setSpacing(0);
    column->addWidget(m_prompts);
    column->addWidget(m_answers);
    column->addStretch();

    m_fadeCover = new QWidget(m_answers);
    m_fadeCover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fadeCover->installEventFilter(this);
    m_fadeCover->hide();
    m_fade.onChange = [this](double value) {
        if (value <= 0) {
            m_fadeCover->hide();
            m_outgoing = QPixmap();
        } else {
            m_fadeCover->update();
        }
    };

    connect(&model, &MacJournalFormModel::focusRequestChanged, this, &MacJournalAnswerEditor::refresh);
    connect(&model, &MacJournalFormModel::focusedKindChanged, this, &MacJournalAnswerEditor::refresh);
    connect(&model, &MacJournalFormModel::orderChanged, this, &MacJournalAnswerEditor::refresh);
    connect(&model, &MacJournalFormModel::fieldsChanged, this, &MacJournalAnswerEditor::refresh);
    refresh();
}

MacJournalAnswer* MacJournalAnswerEditor::answer(const QString& kind) const
{
    const auto it = m_answerWidgets.find(kind);
    return it == m_answerWidgets.end() ? nullptr : it->second;
}

MacJournalCardPrompt* MacJournalAnswerEditor::prompt(const QString& kind) const
{
    const auto it = m_promptWidgets.find(kind);
    return it == m_promptWidgets.end() ? nullptr : it->second;
}

std::optional<QString> MacJournalAnswerEditor::stageKind() const
{
    if (!m_model)
        return std::nullopt;
    const QString kind = m_model->cardKind(m_kind);
    if (!m_model->field(kind))
        return std::nullopt;
    return kind;
}

void MacJournalAnswerEditor::build()
{
    if (!m_model)
        return;
    // Every question of the form has its prompt and answer here; answers of fields that went
    // away go with them.
    for (auto it = m_answerWidgets.begin(); it != m_answerWidgets.end();) {
        if (m_model->field(it->first)) {
            ++it;
            continue;
        }
        if (MacJournalAnswer* gone = it->second; gone->textView()->hasFocus())
            setFocus(Qt::OtherFocusReason);
        it->second->deleteLater();
        it->second->hide();
        if (MacJournalCardPrompt* p = prompt(it->first)) {
            p->hide();
            p->deleteLater();
            m_promptWidgets.erase(it->first);
        }
        it = m_answerWidgets.erase(it);
    }
    auto* prompts = static_cast<QVBoxLayout*>(m_prompts->layout());
    auto* answers = static_cast<QVBoxLayout*>(m_answers->layout());
    for (MacJournalField* field : m_model->orderedFields()) {
        const QString kind = field->kind();
        if (m_answerWidgets.count(kind))
            continue;
        auto* p = new MacJournalCardPrompt(*field, *m_model, m_hooks.announce, m_hooks.onDeleteAnswer, m_prompts);
        p->hide();
        prompts->addWidget(p);
        m_promptWidgets[kind] = p;
        MacJournalAnswer::Hooks hooks;
        hooks.onEscape = m_hooks.onClose;
        hooks.onNowhereToGo = m_hooks.onClose;
        hooks.onDeleteAnswer = m_hooks.onDeleteAnswer;
        hooks.announce = m_hooks.announce;
        hooks.scrollArea = [this] { return static_cast<QScrollArea*>(body()); };
        auto* a = new MacJournalAnswer(*field, *m_model, hooks, m_answers);
        a->setOnStage(false);
        answers->addWidget(a);
        m_answerWidgets[kind] = a;
        if (isVisible())
            a->textView()->watchWindow();
    }
}

void MacJournalAnswerEditor::refresh()
{
    build();
    stage(stageKind());
    m_foot->setField(m_staged && m_model ? m_model->field(*m_staged) : nullptr);
    for (auto& [kind, a] : m_answerWidgets)
        a->refresh();
}

void MacJournalAnswerEditor::stage(const std::optional<QString>& kind)
{
    if (kind == m_staged)
        return;
    MacJournalAnswer* outgoing = m_staged ? answer(*m_staged) : nullptr;
    MacJournalAnswer* incoming = kind ? answer(*kind) : nullptr;
    // The outgoing answer fades over the incoming one.
    if (outgoing && outgoing->isVisible() && isVisible()) {
        m_outgoing = outgoing->grab();
        m_fadeCover->setGeometry(QRect(outgoing->geometry().topLeft(), m_outgoing.deviceIndependentSize().toSize()));
        m_fadeCover->show();
        m_fadeCover->raise();
        m_fade.jumpTo(1);
        m_fade.animateTo(0, turnMotion(this), true);
    }
    // Focus moves before the answer that holds it is hidden, never along Qt's focus chain.
    const bool hadFocus = outgoing && outgoing->textView()->hasFocus();
    if (incoming)
        incoming->setOnStage(true);
    if (hadFocus) {
        if (incoming)
            incoming->textView()->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    if (outgoing)
        outgoing->setOnStage(false);
    if (m_staged)
        if (MacJournalCardPrompt* p = prompt(*m_staged))
            p->hide();
    if (kind)
        if (MacJournalCardPrompt* p = prompt(*kind))
            p->show();
    m_staged = kind;
}

bool MacJournalAnswerEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fadeCover && event->type() == QEvent::Paint && !m_outgoing.isNull()) {
        QPainter p(m_fadeCover);
        p.setOpacity(m_fade.value());
        p.drawPixmap(0, 0, m_outgoing);
        return true;
    }
    return MacEditorSheet::eventFilter(watched, event);
}

void MacJournalAnswerEditor::requestDelete(const Uuid& id)
{
    if (m_hooks.onDeleteAnswer)
        m_hooks.onDeleteAnswer(id);
}

void MacJournalAnswerEditor::showEvent(QShowEvent* event)
{
    MacEditorSheet::showEvent(event);
    // Every answer hears its window close, those off stage too.
    for (auto& [kind, a] : m_answerWidgets)
        a->textView()->watchWindow();
}

bool MacJournalAnswerEditor::answerKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_hooks.onClose)
            m_hooks.onClose();
        return true;
    }
    return false;
}

} // namespace tev
