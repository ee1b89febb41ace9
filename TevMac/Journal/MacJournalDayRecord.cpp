#include "TevMac/Journal/MacJournalDayRecord.h"

#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Journal/MacJournalQuestionRow.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacClosureMenuItem.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/JournalQuestions.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tev {

namespace {

QString recordText(const char* source)
{
    return QCoreApplication::translate("MacJournalForm", source);
}

int kindPlace(const std::optional<QString>& kind)
{
    static const QStringList order = {"morning", "hardest", "best", "differently", "change", "forward", "grateful",
                                      JournalQuestions::marginPromptKind};
    const qsizetype at = kind ? order.indexOf(*kind) : -1;
    return at < 0 ? int(order.size()) : int(at);
}

void copyWords(const QString& words)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(words);
    }
}

} // namespace

std::vector<JournalEntryListItem> journalWrittenEntries(std::vector<JournalEntryListItem> items)
{
    std::erase_if(items, [](const JournalEntryListItem& item) { return item.plainText.trimmed().isEmpty(); });
    std::stable_sort(items.begin(), items.end(), [](const JournalEntryListItem& a, const JournalEntryListItem& b) {
        const int pa = kindPlace(a.promptKind);
        const int pb = kindPlace(b.promptKind);
        if (pa != pb)
            return pa < pb;
        return a.createdAt < b.createdAt;
    });
    return items;
}

std::optional<QString> journalAnswerQuestion(const std::optional<QString>& promptKind)
{
    if (!promptKind)
        return std::nullopt;
    if (*promptKind == JournalQuestions::marginPromptKind)
        return JournalQuestions::marginQuestion();
    if (const auto invitation = JournalQuestions::invitationFromRawValue(*promptKind))
        return JournalQuestions::question(*invitation);
    return std::nullopt;
}

// ---- Strip

MacJournalQuestionRowStrip::MacJournalQuestionRowStrip(std::optional<int> number, const QString& question, QWidget* parent)
    : QWidget(parent)
{
    TevOnInkKey::set(this, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(this, 8.0);
    auto* face = new MacJournalQuestionFace(number, question, false, this);
    face->setState(false, MacJournalQuestionFace::Ink::full);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->addWidget(face);
    setAccessibleName(journalQuestionRowLabel(number, question));
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Heading));
}

void MacJournalQuestionRowStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ink reaches 10 points beyond the face on both sides.
    macPaintInkSurface(p, this, QRectF(rect()), 8, false);
}

// ---- Entry

MacJournalEntryView::MacJournalEntryView(const JournalEntryListItem& entry, MacJournalEntryActions actions, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_actions(std::move(actions))
{
    m_words = new QLabel(entry.plainText, this);
    m_words->setTextFormat(Qt::PlainText);
    m_words->setWordWrap(true);
    m_words->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_words->setContextMenuPolicy(Qt::NoContextMenu);
    m_words->setFocusPolicy(Qt::NoFocus);
    m_words->setFont(TevFontMemo::serif(17, TevFontMemo::Weight::regular));
    m_words->setAccessibleName(entry.plainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 35, 0); // room for the menu disc
    layout->addWidget(m_words);
    setAccessibleName(entry.plainText);
}

QList<QAction*> MacJournalEntryView::menuItems(QObject* parent) const
{
    const QString words = m_entry.plainText;
    QList<QAction*> items;
    items.append(new MacClosureMenuItem(recordText("Copy Entry"), [words] { copyWords(words); }, parent));
    if (m_actions.requestDelete) {
        auto* divider = new QAction(parent);
        divider->setSeparator(true);
        items.append(divider);
        const auto request = m_actions.requestDelete;
        const JournalEntryListItem entry = m_entry;
        items.append(new MacClosureMenuItem(recordText("Delete Entry…"), [request, entry] { request(entry); }, parent));
    }
    return items;
}

void MacJournalEntryView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(menuItems(menu));
    menu->popup(event->globalPos());
}

// ---- Record

MacJournalDayAnswers::MacJournalDayAnswers(std::vector<JournalEntryListItem> entries, Date day,
                                           MacJournalEntryActions actions, std::function<void()> onEscape,
                                           QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_day(day), m_actions(std::move(actions)),
      m_onEscape(std::move(onEscape))
{
    setObjectName(QStringLiteral("tev.journal.record"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(recordText("Answers"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(40);
    for (const JournalEntryListItem& entry : m_entries) {
        auto* card = new QWidget;
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setSpacing(12);
        const auto question = journalAnswerQuestion(entry.promptKind);
        cardLayout->setContentsMargins(0, question ? 0 : 28, 0, 0);
        if (question)
            cardLayout->addWidget(new MacJournalQuestionRowStrip(journalQuestionNumber(entry.promptKind), *question, card));
        auto* view = new MacJournalEntryView(entry, m_actions, card);
        cardLayout->addWidget(view);
        m_views.append(view);
        auto* surface = new MacRowSurface(card, 0, this);
        surface->setMaximumWidth(560 + 20);
        m_surfaces.append(surface);
        stack->addWidget(surface);
    }
    stack->addStretch(1);
    refreshKeyed();
}

std::optional<int> MacJournalDayAnswers::keyedIndex(int count, int stored)
{
    if (count <= 0)
        return std::nullopt;
    return std::clamp(stored, 0, count - 1);
}

std::optional<JournalEntryListItem> MacJournalDayAnswers::keyedEntry() const
{
    const auto at = keyedIndex();
    if (!at)
        return std::nullopt;
    return m_entries[size_t(*at)];
}

void MacJournalDayAnswers::refreshKeyed()
{
    const auto at = keyedIndex();
    const bool keys = hasFocus() && (!window() || window()->isActiveWindow());
    for (int i = 0; i < m_surfaces.size(); ++i) {
        MacRowState state;
        state.isSelected = keys && at == i;
        state.isKeyFocused = state.isSelected;
        m_surfaces[i]->setState(state);
    }
}

void MacJournalDayAnswers::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (const auto entry = keyedEntry())
            copyWords(entry->plainText);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const auto at = keyedIndex();
        const int target = at ? *at + (event->key() == Qt::Key_Up ? -1 : 1) : -1;
        if (!at || target < 0 || target >= int(m_entries.size())) {
            event->ignore();
            return;
        }
        m_keyedCard = target;
        refreshKeyed();
        return;
    }
    case Qt::Key_Escape:
        if (m_onEscape)
            m_onEscape();
        else
            clearFocus();
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void MacJournalDayAnswers::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    refreshKeyed();
}

void MacJournalDayAnswers::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    refreshKeyed();
}

bool MacJournalDayAnswers::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        refreshKeyed();
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept(); // the keyed card's words, not the window's Copy
        return true;
    }
    return QWidget::event(event);
}

// ---- Empty day and first run

QWidget* makeMacJournalEmptyDay(QWidget* parent)
{
    auto* line = new MacTextView(recordText("Nothing written about this day."), parent);
    line->setFont(TevFontMemo::font(TevFontMemo::Design::serif, 18, TevFontMemo::Weight::regular, true));
    line->setInk(macReadInk());
    line->setWraps(true);
    line->setLineSpacing(5);
    line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    line->setObjectName(QStringLiteral("tev.journal.emptyDay"));
    line->setAccessibleName(line->text());
    return line;
}

QWidget* makeMacJournalRewindFirstRun(bool invitesTonight, std::function<void()> onWrite, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tev.journal.firstRun"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(4);
    column->addStretch(1);
    const auto line = [box](const QString& text, MacInkStyle ink) {
        auto* view = new MacTextView(text, box);
        view->setFont(TevFontMemo::font(TevFontMemo::Design::serif, 18, TevFontMemo::Weight::regular, true));
        view->setInk(std::move(ink));
        view->setWraps(true);
        view->setLineSpacing(5);
        view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        view->setAccessibleName(text);
        return view;
    };
    column->addWidget(line(recordText("Your Rewind fills in as you write."), macReadInk()));
    if (invitesTonight) {
        column->addWidget(line(recordText("Tonight’s questions are waiting."), macMetaInk()));
        column->addSpacing(20);
        auto* write = new MacActionButton(recordText("Write tonight’s page"),
                                          {MacButtonRole::secondary, MacButtonSize::regular}, box);
        QObject::connect(write, &QAbstractButton::clicked, box, [onWrite = std::move(onWrite)] {
            if (onWrite)
                onWrite();
        });
        column->addWidget(write, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

} // namespace tev
