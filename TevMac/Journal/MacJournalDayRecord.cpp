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
#include "TevMac/Kit/MacWrittenWords.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Journal/MacJournalRewindResults.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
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
#include <QMouseEvent>
#include <QFontMetricsF>
#include <cmath>
#include <QTextBoundaryFinder>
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
    // Installed before the name is set: setting it may make the interface already.
    macInstallPlanAccessibility();
    m_words = new MacJournalEntryWords(entry.plainText, this);
    m_words->setContextMenuPolicy(Qt::NoContextMenu);
    m_words->setAccessibleName(entry.plainText);
    setAttribute(Qt::WA_Hover);
    m_disc = new MacJournalMoreDisc(this);
    connect(m_disc, &QAbstractButton::clicked, this, [this] {
        openMenu(m_disc->mapToGlobal(QPoint(0, m_disc->height())));
    });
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

QStringList MacJournalEntryView::planActionNames() const
{
    QStringList names;
    QObject holder;
    for (QAction* item : menuItems(&holder))
        if (!item->isSeparator())
            names.append(item->text());
    return names;
}

void MacJournalEntryView::planDoAction(const QString& name)
{
    QObject holder;
    for (QAction* item : menuItems(&holder))
        if (!item->isSeparator() && item->text() == name) {
            item->trigger();
            return;
        }
}

void MacJournalEntryView::contextMenuEvent(QContextMenuEvent* event)
{
    openMenu(event->globalPos());
}

void MacJournalEntryView::openMenu(const QPoint& at)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(menuItems(menu));
    menu->popup(at);
}

bool MacJournalEntryView::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter)
        m_disc->setShown(true);
    else if (event->type() == QEvent::HoverLeave)
        m_disc->setShown(false);
    return QWidget::event(event);
}

void MacJournalEntryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDisc();
}

void MacJournalEntryView::placeDisc()
{
    // In the trailing room, centred on the first line's cap height.
    const double capCentre = m_words->y() + m_words->firstBaseline() - QFontMetricsF(m_words->textFont()).capHeight() / 2;
    const QSize size = m_disc->sizeHint();
    m_disc->setGeometry(width() - size.width() - 2, int(std::lround(capCentre - size.height() / 2.0)), size.width(),
                        size.height());
    m_disc->raise();
}

// ---- More disc

MacJournalMoreDisc::MacJournalMoreDisc(QWidget* parent) : MacPlainButton(parent), m_opacity(new MacAnimatedValue(this, 0))
{
    setObjectName(QStringLiteral("tev.journal.more"));
    setFocusPolicy(Qt::NoFocus);
    setToolTip(recordText("More"));
    setAccessibleName(recordText("Entry actions"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_opacity->onChange = [this](double) { update(); };
}

void MacJournalMoreDisc::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_opacity->animateTo(shown ? 1 : 0, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15), !macReduceMotion(this));
}

double MacJournalMoreDisc::opacity() const
{
    return m_opacity->value();
}

void MacJournalMoreDisc::paintFace(QPainter& painter)
{
    if (m_opacity->value() <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity->value());
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const ThemeRGBA ink = isHot() ? ThemeInkStyle {}.resolve(env) : ThemeInkMetaStyle {}.resolve(env);
    const double side = macSymbolSide(13);
    const QPointF centre = QRectF(rect()).center();
    macPaintSymbol(painter, QStringLiteral("ellipsis"), QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                   macColor(ink));
}

// ---- Words

MacJournalEntryWords::MacJournalEntryWords(const QString& words, QWidget* parent) : MacTextView(words, parent)
{
    macWrittenWordsStyle(this);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setObjectName(QStringLiteral("tev.journal.words"));
}

void MacJournalEntryWords::setHighlight(const std::optional<QString>& query)
{
    const std::optional<QString> kept = query && !query->trimmed().isEmpty() ? query : std::nullopt;
    if (kept == m_query)
        return;
    m_query = kept;
    update();
}

QList<QTextLayout::FormatRange> MacJournalEntryWords::matchFormats() const
{
    if (!m_query)
        return {};
    return macJournalMatchFormats(text(), *m_query, macSearchMatchTint(ThemeEnvironmentValues::of(this)));
}

void MacJournalEntryWords::setSelection(int start, int end)
{
    const int length = int(text().size());
    m_anchor = std::clamp(start, 0, length);
    m_cursor = std::clamp(end, 0, length);
    update();
}

QString MacJournalEntryWords::selectedText() const
{
    const int from = std::min(m_anchor, m_cursor);
    return text().mid(from, std::abs(m_cursor - m_anchor));
}

// The paragraphs laid out as MacTextView sets them (same font, width and wrapping), so the
// marks and the selection fall on the words it measured.
std::vector<std::unique_ptr<QTextLayout>> MacJournalEntryWords::layOutParagraphs(const QList<QTextLayout::FormatRange>& formats) const
{
    std::vector<std::unique_ptr<QTextLayout>> out;
    const QString all = text();
    const double width = std::max(0.0, widthFor(this->width()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int start = 0;
    double y = 0;
    for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, textFont());
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> own;
        for (QTextLayout::FormatRange range : formats) {
            const int from = std::max(range.start, start);
            const int to = std::min(range.start + range.length, start + int(paragraph.size()));
            if (to <= from)
                continue;
            range.start = from - start;
            range.length = to - from;
            own.append(range);
        }
        layout->setFormats(own);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height() + lineSpacing();
        }
        layout->endLayout();
        if (layout->lineCount() == 0)
            y += QFontMetricsF(textFont()).height() + lineSpacing();
        out.push_back(std::move(layout));
        start += int(paragraph.size()) + 1;
    }
    return out;
}

void MacJournalEntryWords::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    QList<QTextLayout::FormatRange> formats = matchFormats();
    if (hasSelectedText()) {
        QTextLayout::FormatRange selection;
        selection.start = std::min(m_anchor, m_cursor);
        selection.length = std::abs(m_cursor - m_anchor);
        selection.format.setBackground(palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        selection.format.setForeground(palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                                       QPalette::HighlightedText));
        formats.append(selection);
    }
    painter.setPen(ThemeInkStyle {}.resolve(env).toQColor());
    for (const auto& layout : layOutParagraphs(formats))
        layout->draw(&painter, QPointF(0, 0));
}

int MacJournalEntryWords::positionAt(const QPointF& point) const
{
    int start = 0;
    const auto layouts = layOutParagraphs({});
    int last = 0;
    for (const auto& layout : layouts) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (point.y() < line.y() + line.height() + lineSpacing())
                return start + line.xToCursor(point.x());
            last = start + line.textStart() + line.textLength();
        }
        start += int(layout->text().size()) + 1;
    }
    return std::min(last, int(text().size()));
}

void MacJournalEntryWords::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        MacTextView::mousePressEvent(event);
        return;
    }
    const int at = positionAt(event->position());
    if (event->modifiers() & Qt::ShiftModifier)
        setSelection(m_anchor, at);
    else
        setSelection(at, at);
    event->accept();
}

void MacJournalEntryWords::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        MacTextView::mouseMoveEvent(event);
        return;
    }
    setSelection(m_anchor, positionAt(event->position()));
}

void MacJournalEntryWords::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        MacTextView::mouseDoubleClickEvent(event);
        return;
    }
    // A double click selects the word under the pointer.
    const int at = positionAt(event->position());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text());
    words.setPosition(at);
    int start = words.isAtBoundary() ? at : int(words.toPreviousBoundary());
    words.setPosition(at);
    int end = int(words.toNextBoundary());
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(text().size());
    setSelection(start, end);
}

void MacJournalEntryWords::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (hasSelectedText())
            copyWords(selectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        setSelection(0, int(text().size()));
        return;
    }
    const int length = int(text().size());
    if (event->matches(QKeySequence::SelectNextChar)) {
        setSelection(m_anchor, std::min(length, m_cursor + 1));
        return;
    }
    if (event->matches(QKeySequence::SelectPreviousChar)) {
        setSelection(m_anchor, std::max(0, m_cursor - 1));
        return;
    }
    if (event->matches(QKeySequence::SelectEndOfDocument)) {
        setSelection(m_anchor, length);
        return;
    }
    if (event->matches(QKeySequence::SelectStartOfDocument)) {
        setSelection(m_anchor, 0);
        return;
    }
    // Everything else (Up, Down, Escape) is the record's.
    event->ignore();
}

bool MacJournalEntryWords::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept(); // the selection's, not the window's
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn)
        update();
    return MacTextView::event(event);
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

void MacJournalDayAnswers::setHighlight(const std::optional<QString>& query)
{
    for (MacJournalEntryView* view : m_views)
        view->words()->setHighlight(query);
}

QRect MacJournalDayAnswers::cardRect(int index) const
{
    if (index < 0 || index >= m_surfaces.size())
        return {};
    return m_surfaces[index]->geometry();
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
