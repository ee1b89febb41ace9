#include "TevMac/Journal/MacJournalQuestionList.h"

#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Journal/MacJournalQuestionRow.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tev {

namespace {

QString listText(const char* source)
{
    return QCoreApplication::translate("MacJournalForm", source);
}

constexpr int listTopPadding = 4;
constexpr int listBottomPadding = 28;
constexpr int listSidePadding = 36;

} // namespace

QString macJournalClosingLine()
{
    return listText("Tonight’s page is written.");
}

QString macJournalMottoText()
{
    return listText("If you’re proud of your day, you’ll be proud of your life.");
}

MacJournalMotto::MacJournalMotto(Qt::Alignment alignment, QWidget* parent) : QWidget(parent)
{
    m_text = new MacTextView(macJournalMottoText(), this);
    m_text->setFont(TevFontMemo::font(TevFontMemo::Design::serif, 13, TevFontMemo::Weight::regular, true));
    m_text->setInk(macMetaInk());
    m_text->setWraps(true);
    const bool leading = alignment & (Qt::AlignLeading | Qt::AlignLeft);
    m_text->setAlignment((leading ? Qt::AlignLeading : Qt::AlignHCenter) | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

MacJournalQuestionList::MacJournalQuestionList(MacJournalFormModel& model, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_model(&model), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("tev.journal.questions"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(listText("Questions"));

    m_stack = new QWidget;
    auto* stack = new QVBoxLayout(m_stack);
    stack->setContentsMargins(listSidePadding, listTopPadding, listSidePadding, listBottomPadding);
    stack->setSpacing(0);
    m_tipSlot = new QVBoxLayout;
    m_tipSlot->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_tipSlot);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    stack->addLayout(m_rows);

    m_progress = new MacTextView(QString(), m_stack);
    m_progress->setFont(TevFontMemo::system(12.5, TevFontMemo::Weight::medium));
    m_progress->setInk(macMetaInk());
    m_progress->setVerticalInsets(12, 0);
    m_progress->setObjectName(QStringLiteral("tev.journal.progress"));
    stack->addWidget(m_progress);
    m_closing = new MacTextView(macJournalClosingLine(), m_stack);
    QFont closing = TevFontMemo::serif(22, TevFontMemo::Weight::semibold);
    closing.setLetterSpacing(QFont::AbsoluteSpacing, -0.4125);
    m_closing->setFont(closing);
    m_closing->setInk(macInk());
    m_closing->setWraps(true);
    m_closing->setVerticalInsets(32, 0);
    m_closing->setObjectName(QStringLiteral("tev.journal.closing"));
    macSetAccessible(m_closing, MacAccessibleDescription::of(QAccessible::Heading));
    m_closing->setAccessibleName(macJournalClosingLine());
    stack->addWidget(m_closing);
    stack->addStretch(1);
    stack->addSpacing(36);
    m_motto = new MacJournalMotto(Qt::AlignLeading, m_stack);
    stack->addWidget(m_motto);

    auto* column = new MacPageSlotColumn(m_stack, MacPageSlotColumn::Measure::list);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(column);
    column->setAutoFillBackground(false);
    // The column follows the viewport's width: its questions wrap rather than run under
    // whatever stands beside the list.
    column->setMinimumWidth(1);
    m_scroll->viewport()->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    connect(&model, &MacJournalFormModel::orderChanged, this, &MacJournalQuestionList::rebuild);
    connect(&model, &MacJournalFormModel::fieldsChanged, this, &MacJournalQuestionList::rebuild);
    rebuild();
}

int MacJournalQuestionList::minimumStackHeight(int viewportHeight)
{
    return std::max(0, viewportHeight - listTopPadding - listBottomPadding);
}

MacJournalQuestionRow* MacJournalQuestionList::row(const QString& kind) const
{
    for (MacJournalQuestionRow* r : m_rowWidgets)
        if (r->kind() == kind)
            return r;
    return nullptr;
}

void MacJournalQuestionList::setSelected(const std::optional<QString>& kind)
{
    if (m_selected == kind)
        return;
    m_selected = kind;
    refreshRowStates();
    if (hasFocus())
        scrollSelectionIn();
}

void MacJournalQuestionList::setIntroducesJournal(bool introduces)
{
    if (introduces == m_introduces)
        return;
    m_introduces = introduces;
    if (!introduces && m_tip) {
        m_tip->hide();
        m_tip->deleteLater();
        m_tip = nullptr;
    }
    if (introduces && !m_tip) {
        m_tip = new MacTipCard(listText("Before you go to bed, record your day by answering five questions."), 10, 0, 14,
                               [this] {
                                   if (m_hooks.onDismissTip)
                                       m_hooks.onDismissTip();
                               },
                               m_stack);
        m_tip->setObjectName(QStringLiteral("tev.journal.tip"));
        m_tipSlot->addWidget(m_tip);
    }
}

int MacJournalQuestionList::askedCount() const
{
    int asked = 0;
    if (m_model)
        for (MacJournalField* field : m_model->orderedFields())
            asked += isTonightKind(field->kind()) ? 1 : 0;
    return asked;
}

int MacJournalQuestionList::doneCount() const
{
    int done = 0;
    if (m_model)
        for (MacJournalField* field : m_model->orderedFields())
            done += isTonightKind(field->kind()) && field->isDone() && field->hasWords() ? 1 : 0;
    return done;
}

QString MacJournalQuestionList::progressText() const
{
    const int asked = askedCount();
    const int done = doneCount();
    if (asked > 0 && done >= asked)
        return macJournalClosingLine();
    if (done == 0)
        return {};
    return journalDoneCountLine(done, asked);
}

void MacJournalQuestionList::rebuild()
{
    for (MacJournalQuestionRow* r : m_rowWidgets) {
        r->hide();
        r->deleteLater();
    }
    m_rowWidgets.clear();
    if (!m_model)
        return;
    for (MacJournalField* field : m_model->orderedFields()) {
        MacJournalQuestionRow::Hooks hooks;
        const QString kind = field->kind();
        hooks.onOpen = [this, kind] {
            if (m_hooks.onOpen)
                m_hooks.onOpen(kind);
        };
        hooks.onDeleteAnswer = m_hooks.onDeleteAnswer;
        hooks.announce = m_hooks.announce;
        auto* r = new MacJournalQuestionRow(*field, *m_model, hooks, m_stack);
        m_rows->addWidget(r);
        m_rowWidgets.append(r);
        for (auto signal : {&MacJournalField::textChanged, &MacJournalField::completedAtChanged,
                            &MacJournalField::entryIdChanged})
            connect(field, signal, this, &MacJournalQuestionList::refreshFoot, Qt::UniqueConnection);
    }
    refreshRowStates();
    refreshFoot();
}

void MacJournalQuestionList::refreshRowStates()
{
    const bool keys = hasFocus();
    for (MacJournalQuestionRow* r : m_rowWidgets) {
        r->setSelected(m_selected == r->kind());
        r->setKeyFocused(keys);
    }
}

void MacJournalQuestionList::refreshFoot()
{
    const int asked = askedCount();
    const int done = doneCount();
    const bool closing = asked >= 1 && done >= asked;
    const bool progress = !closing && done >= 1;
    m_closing->setVisible(closing);
    m_progress->setVisible(progress);
    if (progress) {
        m_progress->setText(journalDoneCountLine(done, asked));
        m_progress->setAccessibleName(m_progress->text());
    }
}

void MacJournalQuestionList::scrollSelectionIn()
{
    if (!m_selected)
        return;
    if (MacJournalQuestionRow* r = row(*m_selected))
        macScrollSelectionIntoView(m_scroll, r);
}

void MacJournalQuestionList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    refreshRowStates();
    scrollSelectionIn();
    if (m_hooks.onKeysChanged)
        m_hooks.onKeysChanged(true);
}

void MacJournalQuestionList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    refreshRowStates();
    if (m_hooks.onKeysChanged)
        m_hooks.onKeysChanged(false);
}

bool MacJournalQuestionList::eventFilter(QObject* watched, QEvent* event)
{
    // The column is at least as tall as the view, so few questions leave the motto at its foot.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_stack->setMinimumHeight(minimumStackHeight(m_scroll->viewport()->height()) + listTopPadding + listBottomPadding);
    return QWidget::eventFilter(watched, event);
}

void MacJournalQuestionList::keyPressEvent(QKeyEvent* event)
{
    const bool command = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_hooks.onStep)
            m_hooks.onStep(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->isAutoRepeat())
            return;
        if (command && m_hooks.onComplete && m_hooks.onComplete())
            return;
        if (m_hooks.onOpenSelection)
            m_hooks.onOpenSelection();
        return;
    case Qt::Key_Escape:
        if (m_hooks.onEscape)
            m_hooks.onEscape();
        return;
    default:
        break;
    }
    // Digits pick by number, read as ASCII base 10; another script's digits travel on.
    const QString text = event->text();
    bool ascii = !text.isEmpty() && !event->isAutoRepeat();
    for (QChar c : text)
        ascii = ascii && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (ascii) {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        if (ok) {
            if (m_hooks.onNumber)
                m_hooks.onNumber(number);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace tev
