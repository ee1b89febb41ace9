#include "TevMac/Day/MacTodoEditor.h"

#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacEditorDayStrip.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacEntryUndo.h"
#include "TevMac/Day/MacKeyboardReturns.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacQuickEntryRule.h"
#include "TevMac/Day/MacTodoRepeatControl.h"
#include "TevMac/Day/TodoDetailsDayLines.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {

// A to-do made in this pop-up: a check on a tile, then its name.
class TodoEditorSittingRow final : public QWidget {
public:
    TodoEditorSittingRow(const QString& title, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* check = new QWidget(this);
        check->setFixedSize(18, 18);
        check->installEventFilter(this);
        m_check = check;
        auto* label = new QLabel(this);
        label->setFont(TevFontMemo::serif(13.5, TevFontMemo::Weight::regular));
        label->setText(label->fontMetrics().elidedText(title, Qt::ElideRight, 440));
        label->setAccessibleName(title);
        row->addWidget(check, 0, Qt::AlignVCenter);
        row->addWidget(label, 1, Qt::AlignVCenter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_check && event->type() == QEvent::Paint) {
            QPainter p(m_check);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(macResolve(this, ThemeTileStyle{}));
            p.drawRoundedRect(QRectF(0, 0, 18, 18), 5, 5);
            p.setPen(QPen(macResolve(this, ThemeOnTileStyle{}), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(5, 9.5), QPointF(8, 12.5), QPointF(13, 6)}));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* m_check = nullptr;
};

} // namespace

MacTodoEditor::MacTodoEditor(Inputs inputs, MacPlanActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_in(std::move(inputs))
    , m_actions(actions)
{
    const Calendar calendar = Calendar::current();
    const Date open = m_in.openDay ? m_in.openDay() : currentOpenDay();
    if (!m_in.storedChoice)
        m_in.storedChoice = [&actions](const Todo& todo) { return actions.repeatChoice(todo.id); };
    const TodoRepeatChoice stored =
        m_in.todo && m_in.storedChoice ? m_in.storedChoice(*m_in.todo) : TodoRepeatChoice::never();
    m_state = MacTodoEditorState::open(m_in.todo, m_in.openedOn, m_in.kept, stored, open, calendar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    const QString prompt = ModelText::localized(QStringLiteral("What do you need to do?"));
    std::function<void(const QStringList&)> onLines;
    if (m_state.isNew())
        onLines = [this](const QStringList& lines) { takeLines(lines); };
    m_name = new MacEditorTitleField(prompt, std::nullopt, onLines, [this] { submitName(); }, content);
    m_name->setText(m_state.title);
    connect(m_name, &MacEditorTitleField::textEdited, this, [this](const QString& text) {
        m_state.title = text;
        if (splitEntryLines(text).size() < 2)
            m_state.nameHoldsReturnedList = false;
        refresh();
    });
    column->addWidget(m_name);

    if (m_state.isNew()) {
        m_tip = new MacTipCard(ModelText::localized(QStringLiteral(
                                   "Add your whole list in one go. Press return after each to-do to start the next, "
                                   "or say “new line” while dictating.")),
                               0, 18, 14, [this] { dismissTip(); }, content);
        m_tip->hide();
        column->addWidget(m_tip);
    }

    m_sittingList = new QWidget(content);
    m_sittingRows = new QVBoxLayout(m_sittingList);
    m_sittingRows->setContentsMargins(0, 0, 0, 0);
    m_sittingRows->setSpacing(8);
    m_sittingList->setAccessibleName(ModelText::localized(QStringLiteral("New To-Dos")));
    m_sittingList->hide();
    column->addWidget(m_sittingList);

    auto* card = new MacEditorInkCard(content);
    m_dayLine = new QLabel(card);
    m_dayLine->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::medium));
    card->addRow(new MacEditorCardRow(ModelText::localized(QStringLiteral("Due Date")), m_dayLine, card));
    const bool completed = m_state.current && m_state.current->isCompleted;
    if (!completed) {
        MacEditorDayStrip::Options strip;
        strip.label = ModelText::localized(QStringLiteral("Due Date"));
        strip.picked = m_state.day;
        strip.openDay = m_state.openDay;
        strip.onPick = [this](Date day) { setDay(day); };
        strip.month = [this]() -> QWidget* {
            MacDatePopover::Inputs popover;
            popover.selected = m_state.day;
            popover.surface = MacDatePopover::Surface::ink;
            popover.today = m_state.openDay;
            popover.onPick = [this](Date day) {
                if (m_strip)
                    m_strip->setShowsMonth(false);
                setDay(day);
            };
            return new MacDatePopover(std::move(popover));
        };
        m_strip = new MacEditorDayStrip(std::move(strip), card);
        card->addRow(m_strip);
    }
    column->addWidget(card);

    m_repeat = new MacTodoRepeatControl(m_state.repeatChoice, m_state.day, m_in.picksDays,
                                        [this](const TodoRepeatChoice& choice) {
                                            m_state.repeatChoice = choice;
                                            refresh();
                                        },
                                        content);
    column->addWidget(m_repeat);

    m_notes = new MacEditorNotesPad(ModelText::localized(QStringLiteral("Add notes...")), content);
    m_notes->setPlainText(m_state.notes);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        m_state.notes = m_notes->toPlainText();
        refresh();
    });
    column->addWidget(m_notes);

    m_finishedLine = new QLabel(content);
    m_finishedLine->setFont(TevFontMemo::system(13, TevFontMemo::Weight::regular));
    column->addWidget(m_finishedLine);

    m_foot = new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, false);
    m_sheet = new MacEditorSheet(520, content, m_foot, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_sheet);

    if (m_state.isNew()) {
        // Ctrl+Return makes what the name holds and closes, from either text field.
        m_name->installEventFilter(this);
        m_notes->installEventFilter(this);
    }
    // Focus that a closing month popover drops on the name field goes back where it was.
    enum TodoEditorField { nameField, notesField };
    m_returns = new MacKeyboardReturns(this, nameField, m_state.openedOnHeldWords);
    m_returns->addField(nameField, m_name);
    m_returns->addField(notesField, m_notes);
    if (m_strip)
        connect(m_strip, &MacEditorDayStrip::showsMonthChanged, m_returns, &MacKeyboardReturns::setPopoverIsUp);
    connect(&m_actions, &MacPlanActions::mutationEpochChanged, this, &MacTodoEditor::storeChanged);
    if (m_in.openDayClock)
        new MacOpenDayObserver([this] { openDayChanged(); }, this, m_in.openDayClock, m_in.sleepClock);
    refresh();
}

MacTodoEditor::~MacTodoEditor()
{
    // Focus moves while the fields go; nothing may answer it any more.
    delete m_returns;
    m_returns = nullptr;
}

MacTodoEditor* MacTodoEditor::forRequest(const MacPlanEditorPresentation& presentation, MacPlanActions& actions,
                                         std::function<void()> close, Inputs services)
{
    using Kind = MacPlanEditorRequest::Kind;
    const MacPlanEditorRequest& request = presentation.request;
    if (request.kind != Kind::todo && request.kind != Kind::newTodo)
        return nullptr;
    Inputs in = std::move(services);
    in.todo = request.kind == Kind::todo ? request.todo : std::nullopt;
    in.openedOn = request.day;
    in.picksDays = request.kind == Kind::todo && presentation.picksDays;
    in.onClose = std::move(close);
    return new MacTodoEditor(std::move(in), actions);
}

MacTodoEditor* MacTodoEditor::forRequest(const MacPlanEditorPresentation& presentation, MacPlanActions& actions,
                                         std::function<void()> close)
{
    return forRequest(presentation, actions, std::move(close), Inputs());
}

void MacTodoEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_state.isNew())
        return;
    // Decided once, when the card first comes on screen.
    if (!std::exchange(m_tipDecided, true)) {
        // An unread count shows no tip on this card.
        const qint64 made = m_in.todosMade ? m_in.todosMade() : m_actions.todosMadeCount().valueOr(0);
        m_tipIsDue = made > 8;
        refreshTip();
    }
    QTimer::singleShot(0, m_name, [name = QPointer<MacEditorTitleField>(m_name)] {
        if (name)
            name->setFocus(Qt::OtherFocusReason);
    });
}

bool MacTodoEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_name || watched == m_notes)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            createAndClose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MacTodoEditor::refresh()
{
    const Calendar calendar = Calendar::current();
    m_dayLine->setText(todoDetailsDayLine(m_state.day, m_state.openDay, calendar));
    // The line sits on the ink card: the ink's own text colour, read at each redraw so a theme
    // change shows at the next one.
    // Set only when it changes: the card refreshes on every key, and a new palette repaints.
    if (const QColor onInk = macResolve(m_dayLine, ThemeOnInkStyle{}); m_dayLine->palette().color(QPalette::WindowText) != onInk) {
        QPalette ink = m_dayLine->palette();
        ink.setColor(QPalette::WindowText, onInk);
        m_dayLine->setPalette(ink);
    }
    if (m_strip) {
        m_strip->setPicked(m_state.day);
        m_strip->setOpenDay(m_state.openDay);
    }
    const bool changes = m_state.hasChanges(calendar);
    const auto finished = m_state.current && !changes ? todoCompletedOnLine(*m_state.current, m_state.openDay, calendar)
                                                      : std::nullopt;
    m_finishedLine->setText(finished.value_or(QString()));
    m_finishedLine->setVisible(finished.has_value());
    m_sheet->setHoldsUnsavedWords(m_state.holdsUnsavedWords(calendar));
    m_sheet->setKeptAcrossLock(MacKeptCardWords{m_state.keptWords(calendar)});

    const MacTodoEditorFoot words = m_state.foot(calendar);
    std::optional<MacEditorFoot::Act> leading;
    if (words.leading)
        leading = MacEditorFoot::Act{*words.leading, true, [this] { deleteTapped(); }};
    MacEditorFoot::Act cancel{words.cancel, true, [this] { close(); }};
    MacEditorFoot::Act confirm{words.confirm, words.confirmEnabled, [this, changes] {
                                   if (m_state.isNew())
                                       confirmNew();
                                   else if (changes)
                                       saveChanges();
                                   else
                                       toggleCompleted();
                               }};
    m_foot->setActs(leading, cancel, confirm, words.confirmIsDefault);
}

void MacTodoEditor::close()
{
    if (std::exchange(m_closed, true))
        return;
    if (m_in.onClose)
        m_in.onClose();
}

void MacTodoEditor::setDay(Date day)
{
    m_state.setDay(day, Calendar::current());
    m_repeat->setDay(m_state.day);
    m_repeat->setChoice(m_state.repeatChoice);
    refresh();
}

// ---- New to-dos --------------------------------------------------------------------------

void MacTodoEditor::submitName()
{
    if (!m_state.isNew()) {
        if (m_state.hasChanges(Calendar::current()) && !m_state.cleanName().isEmpty())
            saveChanges();
        return;
    }
    if (m_state.cleanName().isEmpty()) {
        if (!m_state.sitting.empty())
            close();
        return;
    }
    commitName();
    QTimer::singleShot(0, m_name, [name = QPointer<MacEditorTitleField>(m_name)] {
        if (name)
            name->setFocus(Qt::OtherFocusReason);
    });
}

void MacTodoEditor::commitName()
{
    const QStringList entries = splitEntryLines(m_state.title);
    m_state.nameHoldsReturnedList = false;
    if (entries.size() < 2)
        makeTodo();
    else
        makeTodos(entries);
}

void MacTodoEditor::addSittingRows(const std::vector<Todo>& made)
{
    // Rapid entry used: the tip is done with for good.
    if (!made.empty() && m_tip) {
        appDefaults().set(rapidEntryTipKey, true);
        refreshTip();
    }
    for (const Todo& todo : made) {
        m_state.sitting.push_back(todo);
        m_sittingRows->addWidget(new TodoEditorSittingRow(todo.title, m_sittingList));
    }
    m_sittingList->setVisible(!m_state.sitting.empty());
}

void MacTodoEditor::makeTodo()
{
    const auto made = m_actions.createTodo(m_state.title, m_state.notes, m_state.day, m_state.repeatChoice);
    if (!made)
        return;
    addSittingRows({*made});
    resetRepeat(m_state.repeatChoice.kind == TodoRepeatChoice::Kind::weekly
                || m_state.repeatChoice.kind == TodoRepeatChoice::Kind::monthly);
    const QString oldNotes = m_state.notes;
    m_state.title.clear();
    m_state.notes.clear();
    // Only this card's fields, and only while they still hold what was made from them: the
    // window's Undo then takes back the to-do, not the typing.
    m_name->setText(QString());
    MacEntryUndo::clearTextView(m_notes, oldNotes);
    refresh();
}

void MacTodoEditor::makeTodos(const QStringList& lines)
{
    const auto added = m_actions.addTodos(lines, m_state.day, m_state.repeatChoice);
    const auto& made = added.made;
    addSittingRows(made);
    resetRepeat(added.repeated);
    m_state.title.clear();
    if (!made.empty())
        m_name->setText(QString());
    refresh();
}

void MacTodoEditor::takeLines(const QStringList& lines)
{
    if (!m_state.nameHoldsReturnedList)
        makeTodos(lines);
}

void MacTodoEditor::confirmNew()
{
    if (!m_state.cleanName().isEmpty())
        commitName();
    close();
}

void MacTodoEditor::createAndClose() { confirmNew(); }

// ---- An existing to-do -------------------------------------------------------------------

void MacTodoEditor::saveChanges()
{
    if (!m_state.current)
        return;
    const Calendar calendar = Calendar::current();
    const Todo& todo = *m_state.current;
    std::optional<QString> title;
    if (m_state.cleanName() != cleanTodoName(todo.title))
        title = m_state.cleanName();
    std::optional<QString> notes;
    if (m_state.notes.trimmed() != todo.notes.value_or(QString()).trimmed())
        notes = m_state.notes.trimmed();
    std::optional<Date> day;
    if (!calendar.isDate(m_state.day, todo.dueDate))
        day = calendar.startOfDay(m_state.day);
    // The repeat goes through the series writes only when it changed here and the store does
    // not hold it already.
    const bool repeatChanged = !(m_state.repeatChoice == m_state.openedRepeat)
                               && !(m_actions.repeatChoice(todo.id) == m_state.repeatChoice);
    const auto fresh = repeatChanged && m_in.findTodo ? m_in.findTodo(todo.id) : std::optional<Todo>(todo);
    if (!repeatChanged || !fresh) {
        m_actions.applyTodoEdits(todo, title, notes, day);
    } else {
        const QString edit = QStringLiteral("edit");
        m_actions.stopRepeating(*fresh, title, notes, day.value_or(fresh->dueDate), m_state.repeatChoice, edit, edit,
                                ModelText::localized(QStringLiteral("Edit To-Do")));
    }
    close();
}

void MacTodoEditor::deleteTapped()
{
    if (!m_state.current || m_question)
        return;
    if (m_actions.repeatChoice(m_state.current->id).kind != TodoRepeatChoice::Kind::never) {
        // The pop-up stays while the question is up.
        m_question = askTodoRepeatDelete(this, [this](MacTodoRepeatDeleteScope scope) { deleteRepeating(scope); });
        return;
    }
    m_actions.deleteTodo(*m_state.current);
    close();
}

void MacTodoEditor::deleteRepeating(MacTodoRepeatDeleteScope scope)
{
    if (!m_state.current)
        return;
    if (scope == MacTodoRepeatDeleteScope::thisAndFuture)
        m_actions.deleteTodoAndFuture(*m_state.current);
    else
        m_actions.deleteTodo(*m_state.current);
    close();
}

bool MacTodoEditor::showsRapidEntryTip() const
{
    return m_state.isNew() && m_tipIsDue && m_state.sitting.empty()
           && !appDefaults().boolValue(rapidEntryTipKey);
}

void MacTodoEditor::dismissTip()
{
    appDefaults().set(rapidEntryTipKey, true);
    refreshTip();
}

void MacTodoEditor::refreshTip()
{
    if (!m_tip)
        return;
    const bool shows = showsRapidEntryTip();
    m_tip->setVisible(shows);
    if (shows && !m_tipShowing) {
        if (m_in.trackTip)
            m_in.trackTip(QStringLiteral("rapid_entry"));
        else if (m_actions.trail())
            m_actions.trail()->trackTipShown(QStringLiteral("rapid_entry"));
    }
    m_tipShowing = shows;
}

void MacTodoEditor::openDayChanged()
{
    m_state.openDay = m_in.openDay ? m_in.openDay() : currentOpenDay();
    refresh();
}

void MacTodoEditor::resetRepeat(bool applied)
{
    // The next to-do starts without a repeat.
    if (!applied)
        return;
    m_state.repeatChoice = TodoRepeatChoice::never();
    m_repeat->setChoice(m_state.repeatChoice);
}

void MacTodoEditor::toggleCompleted()
{
    if (!m_state.current)
        return;
    const Todo todo = *m_state.current;
    const DayItem item = DayItem::todo(todo);
    const bool changed = todo.isCompleted ? m_actions.uncomplete(item, todo.dueDate) : m_actions.complete(item, todo.dueDate);
    // Only a change is announced; a refusal has had its beep.
    if (changed) {
        const QString text = planCompletionAnnouncement(todo.title, !todo.isCompleted);
        if (m_in.announce)
            m_in.announce(text);
        else
            macAnnounce(this, text);
    }
    close();
}

void MacTodoEditor::storeChanged()
{
    if (m_state.isNew() || m_closed || !m_in.findTodo)
        return;
    const auto stored = m_in.findTodo(m_state.current->id);
    if (!stored) {
        close();
        return;
    }
    const Calendar calendar = Calendar::current();
    const QString title = m_state.title;
    const QString notes = m_state.notes;
    m_state.follow(*stored, calendar);
    m_state.followStoredChoice(m_in.storedChoice(*stored));
    m_repeat->setChoice(m_state.repeatChoice);
    if (m_state.title != title)
        m_name->setText(m_state.title);
    if (m_state.notes != notes)
        m_notes->setPlainText(m_state.notes);
    refresh();
}

} // namespace tev
