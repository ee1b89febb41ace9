#include "TevMac/Commands/MacCommands.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Spelling/SpellChecker.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Kit/MacEditorTextChecking.h"
#include "TevMac/Kit/MacSpellingMarks.h"
#include "TevMac/Kit/MacSystemBeep.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Models/MacLastHighlight.h"
#include "TevMac/Models/MacMonthTodos.h"
#include "TevMac/Store/CalendarPreferences.h"

#include <QApplication>
#include <algorithm>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tev {

namespace {

template <class T>
T callOr(const std::function<T()>& f, T fallback)
{
    return f ? f() : fallback;
}

MacCommandInputs::ItemActions itemFacts(const MacItemActions& a)
{
    MacCommandInputs::ItemActions f;
    f.edit = bool(a.edit);
    f.toggleComplete = bool(a.toggleComplete);
    f.duplicate = bool(a.duplicate);
    f.stopRepeating = bool(a.stopRepeating);
    f.moveToTomorrow = bool(a.moveToTomorrow);
    f.moveToAnotherDay = bool(a.moveToAnotherDay);
    f.moveUp = bool(a.moveUp);
    f.moveDown = bool(a.moveDown);
    f.archive = bool(a.archive);
    f.unarchive = bool(a.unarchive);
    f.deleteSelection = bool(a.deleteSelection);
    f.openInNewWindow = bool(a.openInNewWindow);
    f.pin = bool(a.pin);
    f.unpin = bool(a.unpin);
    f.lock = bool(a.lock);
    f.removeLock = bool(a.removeLock);
    f.restore = bool(a.restore);
    f.deletePermanently = bool(a.deletePermanently);
    f.moveToFolder = bool(a.moveToFolder);
    f.editTitle = a.editTitle;
    f.completeTitle = a.completeTitle;
    f.moveToNextDayTitle = a.moveToNextDayTitle;
    f.deleteTitle = a.deleteTitle;
    return f;
}

// The grocery list's record wins over the page's.
std::optional<MacItemActions> currentItemActions(const MacFocusedValues* values)
{
    if (!values)
        return std::nullopt;
    return values->groceryItemActions ? values->groceryItemActions : values->itemActions;
}

bool editableText(const QWidget* w)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return !rich->isReadOnly();
    return false;
}

// The word marks of the focused text view, when it has some.
MacSpellingMarks* spellingMarksOf(QWidget* focus)
{
    auto* view = qobject_cast<QTextEdit*>(focus);
    return view ? view->findChild<MacSpellingMarks*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The focused field's text and its selection (start, end) in UTF-16 units.
struct FieldText {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
};

std::optional<FieldText> fieldText(QWidget* focus)
{
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const int end = line->hasSelectedText() ? line->selectionEnd() : line->cursorPosition();
        return FieldText {line->text(), start, end};
    }
    QTextCursor cursor;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        cursor = plain->textCursor();
    else if (auto* rich = qobject_cast<QTextEdit*>(focus))
        cursor = rich->textCursor();
    else
        return std::nullopt;
    return FieldText {cursor.document()->toPlainText(), cursor.selectionStart(), cursor.selectionEnd()};
}

void selectInField(QWidget* focus, int start, int length)
{
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->setSelection(start, length);
        return;
    }
    auto select = [start, length](QTextCursor cursor) {
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        return cursor;
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        plain->setTextCursor(select(plain->textCursor()));
        plain->ensureCursorVisible();
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
        rich->setTextCursor(select(rich->textCursor()));
        rich->ensureCursorVisible();
    }
}

// Selects the first misspelt word after the caret (or the selection), wrapping to the start;
// false when the field holds none or there is no dictionary.
bool selectNextMisspeltWord(QWidget* focus)
{
    const SpellChecker* checker = sharedSpellChecker();
    const std::optional<FieldText> field = fieldText(focus);
    if (!checker || !field)
        return false;
    const QList<MisspeltWord> words = checker->misspeltWords(field->text);
    if (words.isEmpty())
        return false;
    const int from = field->selectionEnd;
    auto next = std::find_if(words.cbegin(), words.cend(), [from](const MisspeltWord& w) { return w.location >= from; });
    if (next == words.cend())
        next = words.cbegin();
    selectInField(focus, next->location, next->length);
    return true;
}

// The standard key of a text command, sent to the focus widget as if typed.
void sendKey(QWidget* window, const QKeySequence& sequence)
{
    QWidget* focus = window ? window->focusWidget() : QApplication::focusWidget();
    if (!focus || sequence.isEmpty())
        return;
    const QKeyCombination combination = sequence[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(focus, &release);
}

// Changes the selected text of the focused field as one edit of its own history.
void transformSelection(QWidget* window, const std::function<QString(const QString&)>& change)
{
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (line->isReadOnly() || !line->hasSelectedText())
            return;
        const int start = line->selectionStart();
        const QString changed = change(line->selectedText());
        line->insert(changed); // one step of the field's history
        line->setSelection(start, int(changed.size()));
        return;
    }
    QTextCursor cursor;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly())
        cursor = plain->textCursor();
    else if (auto* rich = qobject_cast<QTextEdit*>(focus); rich && !rich->isReadOnly())
        cursor = rich->textCursor();
    else
        return;
    if (!cursor.hasSelection())
        return;
    const int start = cursor.selectionStart();
    const QString changed = change(cursor.selectedText());
    cursor.insertText(changed);
    cursor.setPosition(start);
    cursor.setPosition(start + int(changed.size()), QTextCursor::KeepAnchor);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        plain->setTextCursor(cursor);
    else if (auto* rich = qobject_cast<QTextEdit*>(focus))
        rich->setTextCursor(cursor);
}

} // namespace

MacCommands::MacCommands(Dependencies dependencies, MacUndoCommands* undo, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_undo(undo)
{
    if (m_undo)
        connect(m_undo, &MacUndoCommands::changed, this, &MacCommands::invalidate);
    connect(&MacLastHighlight::shared(), &MacLastHighlight::colorChanged, this, &MacCommands::invalidate);
    if (m_deps.defaults)
        connect(m_deps.defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
            if (key == QLatin1String("showDeclinedEvents") || key == QLatin1String("TevMacMonthShowsTodos"))
                invalidate();
        });
}

void MacCommands::beep() { macSystemBeep(); }

QWidget* MacCommands::activeWindow() const
{
    return m_deps.activeWindow ? m_deps.activeWindow() : QApplication::activeWindow();
}

MacCommandInputs MacCommands::inputs() const
{
    MacCommandInputs in;
    const Navigation& nav = m_deps.navigation;
    in.place = callOr(nav.place, MacPlace::calendarToday);
    in.countdownsInFront = callOr(nav.countdownsInFront, false);
    in.shellCommandsAreLive = callOr(nav.shellCommandsAreLive, false);
    in.calendarLocked = callOr(nav.calendarLocked, false);
    in.notesLocked = callOr(nav.notesLocked, false);
    in.settingsSection = callOr(nav.settingsSection, QString());
    in.settingsSectionChosen = callOr(nav.settingsSectionChosen, false);

    QWidget* window = activeWindow();
    in.hasKeyWindow = window;
    in.keyWindowFloats = window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (const MacFocusedValues* values = MacFocusedValues::find(window)) {
        if (values->dayNavigation)
            in.dayNavigation = MacCommandInputs::DayNavigation {values->dayNavigation->canGoForward, values->dayNavigation->unit};
        if (const auto items = currentItemActions(values))
            in.itemActions = itemFacts(*items);
        if (values->editorActions)
            in.editor = values->editorActions->menuState();
        if (values->groceryMarkdown) {
            in.hasGroceryDoor = true;
            in.groceryDoorPermitsExport = values->groceryMarkdown->permitsExport();
        }
        in.hasTimelineJumps = values->timelineJumps.has_value();
        if (values->journalQuestions)
            in.journalQuestions = MacCommandInputs::JournalQuestions {bool(values->journalQuestions->previous),
                                                                      bool(values->journalQuestions->next)};
        if (values->rewindFind)
            in.rewindFind = MacCommandInputs::RewindFind {bool(values->rewindFind->next), bool(values->rewindFind->previous)};
        if (values->windowColumns && values->windowColumns->columns) {
            const MacWindowColumns& columns = *values->windowColumns->columns;
            in.windowColumns = MacCommandInputs::Columns {columns.isHidden(MacWindowColumns::Column::sidebar),
                                                          columns.isHidden(MacWindowColumns::Column::noteList),
                                                          columns.isPeekingSidebar(), values->windowColumns->showsNotesList};
        }
        in.sidebarAutoHidden = values->sidebarAutoHidden.value_or(false);
    }
    in.keyboardInNoteText = callOr(m_deps.keyboardInNoteText, false);
    in.quickEntryKey = m_deps.quickEntryKey ? m_deps.quickEntryKey() : std::nullopt;
    in.lastHighlight = MacLastHighlight::shared().color();
    in.lockCommandIsAvailable = callOr(m_deps.lock.lockCommandIsAvailable, false);
    in.hasMEK = callOr(m_deps.hasMEK, true);
    if (m_deps.settings.sections)
        in.settingsSections = m_deps.settings.sections();
    if (m_deps.settings.visibleSections)
        in.visibleSettingsSections = m_deps.settings.visibleSections();
    in.updaterConfigured = callOr(m_deps.updater.isConfigured, false);
    in.updaterCanCheck = callOr(m_deps.updater.canCheck, false);
    in.hasWhatsNew = callOr(m_deps.updater.hasWhatsNew, false);
    if (m_deps.defaults) {
        in.showDeclinedEvents = showsDeclinedEvents(*m_deps.defaults);
        in.monthShowsTodos = macMonthShowsTodos(*m_deps.defaults);
    }
    if (m_undo) {
        const auto& undo = m_undo->model().state();
        in.canUndo = undo.canUndo;
        in.canRedo = undo.canRedo;
        in.undoTitle = undo.undoTitle;
        in.redoTitle = undo.redoTitle;
        in.undoAllowed = m_undo->undoAllowed();
        in.redoAllowed = m_undo->redoAllowed();
    }
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (editableText(focus)) {
        MacCommandInputs::TextResponder text;
        if (const MacSpellingMarks* marks = spellingMarksOf(focus)) {
            text.hasSpellingSwitches = true;
            text.checksSpelling = marks->checking().spelling;
            text.checksGrammar = marks->checking().grammar;
        }
        in.textResponder = text;
        // Only text can be spoken: the engine is looked for once a text field has the keyboard.
        in.speechAvailable = callOr(m_deps.speechAvailable, false);
    }
    return in;
}

bool MacCommands::keyWindowGuard() const
{
    if (windowHoldsSheet(activeWindow())) {
        beep();
        return false;
    }
    return true;
}

bool MacCommands::shellGuard() const
{
    const bool live = callOr(m_deps.navigation.shellCommandsAreLive, false);
    const bool sheet = callOr(m_deps.navigation.mainWindowHoldsSheet, false);
    if (!live || sheet) {
        beep();
        return false;
    }
    return true;
}

void MacCommands::revealMain() const
{
    if (m_deps.mainWindow.reveal)
        m_deps.mainWindow.reveal();
}

void MacCommands::togglePalette() const
{
    if (!m_deps.palette.closeIfOpen || !m_deps.palette.open) {
        beep();
        return;
    }
    if (m_deps.palette.closeIfOpen())
        return;
    revealMain();
    const auto open = m_deps.palette.open;
    if (m_deps.mainWindow.whenOnScreen)
        m_deps.mainWindow.whenOnScreen(open);
    else
        open();
}

void MacCommands::perform(const QString& id)
{
    const MacCommandEntry* entry = MacCommandTable::entry(id);
    if (!entry || entry->kind != MacCommandEntry::Kind::item)
        return;
    switch (entry->menu) {
    case MacMenu::file: performFile(id); break;
    case MacMenu::edit: performEdit(id); break;
    case MacMenu::view: performView(id); break;
    case MacMenu::format: performFormat(id); break;
    case MacMenu::go: performGo(id); break;
    case MacMenu::item: performItem(id); break;
    case MacMenu::window:
        if (id == QLatin1String("window.floatOnTop") && keyWindowGuard()) {
            if (QWidget* window = activeWindow()) {
                const bool floats = !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                window->setWindowFlag(Qt::WindowStaysOnTopHint, floats);
                window->show();
                NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevMacWindowFloatDidChange),
                                                         window, {{QStringLiteral("floats"), floats}});
            }
        }
        break;
    case MacMenu::help: performHelp(id); break;
    }
    invalidate();
}

void MacCommands::performFile(const QString& id)
{
    const Navigation& nav = m_deps.navigation;
    static const QHash<QString, MacNewItemKind> kinds {
        {QStringLiteral("file.newTodo"), MacNewItemKind::todo},
        {QStringLiteral("file.newHabit"), MacNewItemKind::habit},
        {QStringLiteral("file.newGoal"), MacNewItemKind::goal},
        {QStringLiteral("file.newCountdown"), MacNewItemKind::countdown},
        {QStringLiteral("file.newNote"), MacNewItemKind::note},
        {QStringLiteral("file.newJournalEntry"), MacNewItemKind::journalEntry},
    };
    if (kinds.contains(id) || id == QLatin1String("file.newEvent") || id == QLatin1String("file.newFolder")) {
        revealMain();
        if (!shellGuard())
            return;
        if (kinds.contains(id)) {
            if (nav.requestNewItem)
                nav.requestNewItem(kinds.value(id));
        } else if (id == QLatin1String("file.newEvent")) {
            if (nav.requestNewEvent)
                nav.requestNewEvent();
        } else if (nav.requestNewFolder) {
            nav.requestNewFolder();
        }
        return;
    }
    if (id == QLatin1String("file.quickEntry")) {
        if (m_deps.showQuickEntry)
            m_deps.showQuickEntry();
        return;
    }
    if (id == QLatin1String("file.lock")) {
        if (callOr(m_deps.lock.lockCommandIsAvailable, false) && m_deps.lock.lockNow)
            m_deps.lock.lockNow();
        return;
    }
    if (id == QLatin1String("file.quit")) {
        if (m_deps.quit)
            m_deps.quit();
        return;
    }
    if (!keyWindowGuard())
        return;
    const MacFocusedValues* values = MacFocusedValues::find(activeWindow());
    MacEditorCommandTarget* editor = values ? values->editorActions.data() : nullptr;
    MacMarkdownDoorTarget* door = values ? values->groceryMarkdown.data() : nullptr;
    if (id == QLatin1String("file.print")) {
        if (editor && editor->menuState().canPrint)
            editor->print();
    } else if (id == QLatin1String("file.browseVersions")) {
        if (editor && editor->menuState().noteWasSaved)
            editor->requestVersionHistory();
    } else if (id == QLatin1String("file.shareText") || id == QLatin1String("file.shareMarkdown")) {
        if (editor && editor->menuState().canShare)
            editor->share(id == QLatin1String("file.shareText") ? MacShareFormat::plainText : MacShareFormat::markdown);
    } else if (id == QLatin1String("file.exportPDF") || id == QLatin1String("file.exportMarkdown")) {
        // The note's own door first, else the grocery list's.
        MacMarkdownDoorTarget* focused = editor ? editor->markdownDoor() : door;
        if (!focused)
            return;
        if (!focused->permitsExport()) {
            focused->refuse();
            return;
        }
        if (id == QLatin1String("file.exportPDF")) {
            focused->exportPDF(activeWindow());
            return;
        }
        focused->flush();
        const auto exported = focused->markdownExport();
        if (!exported) {
            focused->refuse();
            return;
        }
        exportMarkdown(focused, exported->fileName, exported->markdown);
    }
}

QPointer<QWidget>& MacCommands::exportPanel()
{
    static QPointer<QWidget> panel;
    return panel;
}

std::optional<QString> MacCommands::writeMarkdown(const QString& path, const QString& markdown)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QByteArray bytes = markdown.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

void MacCommands::exportMarkdown(MacMarkdownDoorTarget* door, const QString& fileName, const QString& markdown)
{
    QWidget* window = activeWindow();
    auto* panel = new QFileDialog(window, QString(), fileName, tr("Markdown (*.md)"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDefaultSuffix(QStringLiteral("md"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    exportPanel() = panel;
    QPointer<MacMarkdownDoorTarget> held(door);
    QPointer<MacCommands> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self, held, panel, fileName, markdown](const QString& path) {
        if (exportPanel() == panel)
            exportPanel() = nullptr;
        // The note may have gone or locked while the panel was up.
        if (!self || !held || !held->permitsExport())
            return;
        const auto failure = writeMarkdown(path, markdown);
        if (!failure)
            return;
        QWidget* owner = self->activeWindow();
        auto* box = new QMessageBox(QMessageBox::Warning, tr("Export failed"), *failure, QMessageBox::NoButton, owner);
        QPushButton* again = box->addButton(tr("Try Again"), QMessageBox::AcceptRole);
        box->addButton(tr("Cancel"), QMessageBox::RejectRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        connect(box, &QMessageBox::finished, self, [self, held, box, again, fileName, markdown](int) {
            if (self && held && box->clickedButton() == again)
                self->exportMarkdown(held, fileName, markdown);
        });
        box->open();
    });
    connect(panel, &QFileDialog::rejected, this, [panel] {
        if (exportPanel() == panel)
            exportPanel() = nullptr;
    });
    panel->open();
}

void MacCommands::performText(const QString& id)
{
    QWidget* window = activeWindow();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!editableText(focus)) {
        beep();
        return;
    }
    if (id == QLatin1String("edit.spelling.check")) {
        if (!selectNextMisspeltWord(focus))
            beep();
    } else if (id == QLatin1String("edit.spelling.whileTyping") || id == QLatin1String("edit.spelling.grammar")) {
        MacSpellingMarks* marks = spellingMarksOf(focus);
        if (!marks) {
            beep();
            return;
        }
        if (id == QLatin1String("edit.spelling.whileTyping"))
            toggleContinuousSpellChecking(*marks);
        else
            toggleGrammarChecking(*marks);
    } else if (id == QLatin1String("edit.speech.start")) {
        if (!callOr(m_deps.speechAvailable, false) || !m_deps.startSpeaking)
            return;
        const std::optional<FieldText> field = fieldText(focus);
        if (!field)
            return;
        const QString selected = field->text.mid(field->selectionStart, field->selectionEnd - field->selectionStart);
        // QTextCursor::selectedText's paragraph separators would be spoken as symbols; the plain
        // text's slice has line feeds.
        m_deps.startSpeaking(selected.isEmpty() ? field->text : selected);
    } else if (id == QLatin1String("edit.speech.stop")) {
        if (callOr(m_deps.speechAvailable, false) && m_deps.stopSpeaking)
            m_deps.stopSpeaking();
    }
    invalidate();
}

void MacCommands::performEdit(const QString& id)
{
    QWidget* window = activeWindow();
    if (id == QLatin1String("edit.undo") || id == QLatin1String("edit.redo")) {
        if (!m_undo) {
            beep();
            return;
        }
        id == QLatin1String("edit.undo") ? m_undo->undo() : m_undo->redo();
        return;
    }
    static const QHash<QString, QKeySequence::StandardKey> standard {
        {QStringLiteral("edit.cut"), QKeySequence::Cut},
        {QStringLiteral("edit.copy"), QKeySequence::Copy},
        {QStringLiteral("edit.paste"), QKeySequence::Paste},
        {QStringLiteral("edit.selectAll"), QKeySequence::SelectAll},
    };
    if (standard.contains(id)) {
        sendKey(window, QKeySequence(standard.value(id)));
        return;
    }
    if (id == QLatin1String("edit.delete")) {
        sendKey(window, QKeySequence(Qt::Key_Delete));
        return;
    }
    if (id == QLatin1String("edit.pasteAndMatchStyle")) {
        sendKey(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
        return;
    }
    if (id == QLatin1String("edit.settings")) {
        revealMain();
        if (shellGuard() && m_deps.navigation.go)
            m_deps.navigation.go(MacPlace::settings);
        return;
    }
    if (id.startsWith(QLatin1String("edit.spelling.")) || id.startsWith(QLatin1String("edit.speech."))) {
        performText(id);
        return;
    }
    if (id.startsWith(QLatin1String("edit.transform."))) {
        const QLocale locale;
        if (id.endsWith(QLatin1String("upper")))
            transformSelection(window, [locale](const QString& t) { return locale.toUpper(t); });
        else if (id.endsWith(QLatin1String("lower")))
            transformSelection(window, [locale](const QString& t) { return locale.toLower(t); });
        else
            transformSelection(window, [locale](const QString& t) { return titleCased(t, locale); });
        return;
    }
    if (!keyWindowGuard())
        return;
    const MacFocusedValues* values = MacFocusedValues::find(window);
    MacEditorCommandTarget* editor = values ? values->editorActions.data() : nullptr;
    const bool live = editor && editor->menuState().coordinatorAlive;
    if (id == QLatin1String("edit.copyAsMarkdown")) {
        if (values && values->groceryMarkdown && !editor)
            values->groceryMarkdown->permitsExport() ? values->groceryMarkdown->copyAsMarkdown() : values->groceryMarkdown->refuse();
        return;
    }
    const auto rewind = values ? values->rewindFind : std::nullopt;
    if (id == QLatin1String("edit.find.find")) {
        if (live) {
            if (editor->menuState().hasFindState)
                editor->showFind(false);
        } else if (rewind && rewind->focusSearch) {
            rewind->focusSearch();
        } else {
            const MacPlace place = callOr(m_deps.navigation.place, MacPlace::calendarToday);
            if (!MacPlaces::isNotesPlace(place) || callOr(m_deps.navigation.notesLocked, false)) {
                togglePalette();
            } else {
                revealMain();
                if (shellGuard() && m_deps.navigation.requestNotesSearch)
                    m_deps.navigation.requestNotesSearch();
            }
        }
    } else if (id == QLatin1String("edit.find.replace")) {
        if (live && editor->menuState().hasFindState)
            editor->showFind(true);
    } else if (id == QLatin1String("edit.find.next") || id == QLatin1String("edit.find.previous")) {
        const bool forwards = id == QLatin1String("edit.find.next");
        if (live) {
            const MacEditorMenuSnapshot state = editor->menuState();
            if (state.hasFindState)
                state.findIsPresented ? (forwards ? editor->findNext() : editor->findPrevious()) : editor->revealMatch(forwards);
        } else if (rewind) {
            const auto& step = forwards ? rewind->next : rewind->previous;
            if (step)
                step();
        }
    } else if (id == QLatin1String("edit.find.useSelection")) {
        if (live)
            editor->useSelectionForFind();
    } else if (id == QLatin1String("edit.find.hide")) {
        if (live && editor->menuState().hasFindState)
            editor->hideFind();
    }
}

void MacCommands::performView(const QString& id)
{
    if (id == QLatin1String("view.showDeclinedEvents")) {
        if (m_deps.defaults)
            setShowsDeclinedEvents(!showsDeclinedEvents(*m_deps.defaults), *m_deps.defaults);
        return;
    }
    if (id == QLatin1String("view.monthShowsTodos")) {
        if (m_deps.defaults)
            setMacMonthShowsTodos(!macMonthShowsTodos(*m_deps.defaults), *m_deps.defaults);
        return;
    }
    if (!keyWindowGuard())
        return;
    const MacFocusedValues* values = MacFocusedValues::find(activeWindow());
    if (!values)
        return;
    if (id == QLatin1String("view.sidebar") || id == QLatin1String("view.noteList")) {
        if (!values->windowColumns || !values->windowColumns->columns)
            return;
        MacWindowColumns& columns = *values->windowColumns->columns;
        if (id == QLatin1String("view.sidebar"))
            columns.toggleSidebar(values->sidebarAutoHidden.value_or(false));
        else if (values->windowColumns->showsNotesList)
            columns.setHidden(MacWindowColumns::Column::noteList, !columns.isHidden(MacWindowColumns::Column::noteList));
        return;
    }
    MacEditorCommandTarget* editor = values->editorActions.data();
    if (!editor || !editor->menuState().coordinatorAlive)
        return;
    if (id == QLatin1String("view.zoomIn"))
        editor->zoomBy(0.1);
    else if (id == QLatin1String("view.zoomOut"))
        editor->zoomBy(-0.1);
    else if (id == QLatin1String("view.actualSize"))
        editor->zoomToActualSize();
}

void MacCommands::performFormat(const QString& id)
{
    if (!keyWindowGuard())
        return;
    const MacFocusedValues* values = MacFocusedValues::find(activeWindow());
    MacEditorCommandTarget* editor = values ? values->editorActions.data() : nullptr;
    if (!editor)
        return;
    const MacEditorMenuSnapshot state = editor->menuState();
    if (!state.coordinatorAlive || state.caret.isReadOnly)
        return;
    const MacCommandEntry* entry = MacCommandTable::entry(id);
    const QString title = entry ? entry->title : QString();
    static const QHash<QString, TextStyle> styles {{QStringLiteral("format.title"), TextStyle::title},
                                                   {QStringLiteral("format.heading"), TextStyle::heading},
                                                   {QStringLiteral("format.body"), TextStyle::body}};
    static const QHash<QString, BlockType> blocks {{QStringLiteral("format.bulletedList"), BlockType::bulletList},
                                                   {QStringLiteral("format.numberedList"), BlockType::numberedList},
                                                   {QStringLiteral("format.blockQuote"), BlockType::blockQuote},
                                                   {QStringLiteral("format.checklist"), BlockType::checklist},
                                                   {QStringLiteral("format.codeBlock"), BlockType::codeBlock}};
    static const QHash<QString, InlineStyle> inlines {{QStringLiteral("format.bold"), InlineStyle::bold},
                                                      {QStringLiteral("format.italic"), InlineStyle::italic},
                                                      {QStringLiteral("format.underline"), InlineStyle::underline},
                                                      {QStringLiteral("format.strikethrough"), InlineStyle::strikethrough},
                                                      {QStringLiteral("format.inlineCode"), InlineStyle::code}};
    if (id == QLatin1String("format.sortChecked")) {
        // The item flips the setting; acting only when that changes it.
        if (state.caret.noteHasChecklist)
            editor->toggleSortChecked();
        return;
    }
    if (id == QLatin1String("format.turnIntoGrocery")) {
        editor->convertToGrocery();
        return;
    }
    if (state.caret.titleHasKeyboard)
        return;
    if (styles.contains(id))
        editor->applyTextStyle(styles.value(id), title);
    else if (blocks.contains(id))
        editor->applyBlockType(blocks.value(id), title);
    else if (inlines.contains(id))
        editor->toggleInlineStyle(inlines.value(id));
    else if (id == QLatin1String("format.markChecked"))
        editor->toggleCheckedItems();
    else if (id == QLatin1String("format.divider"))
        editor->insertDivider();
    else if (id == QLatin1String("format.link"))
        editor->linkCommand();
    else if (id == QLatin1String("format.removeLink"))
        editor->removeLink();
    else if (id == QLatin1String("format.increaseIndent") || id == QLatin1String("format.decreaseIndent"))
        editor->changeIndent(id == QLatin1String("format.increaseIndent"));
    else if (id == QLatin1String("format.moveUp") || id == QLatin1String("format.moveDown"))
        editor->moveBlock(id == QLatin1String("format.moveUp"));
    else if (id == QLatin1String("format.highlight.remove"))
        editor->applyHighlight(std::nullopt);
    else
        for (HighlightColor color : {HighlightColor::yellow, HighlightColor::pink, HighlightColor::green,
                                     HighlightColor::blue, HighlightColor::orange, HighlightColor::purple})
            if (id == MacCommandState::highlightId(color))
                editor->applyHighlight(color);
}

void MacCommands::performGo(const QString& id)
{
    const Navigation& nav = m_deps.navigation;
    QWidget* window = activeWindow();
    const auto dayNavigation = [this]() -> std::optional<MacDayNavigationActions> {
        const MacFocusedValues* values = MacFocusedValues::find(activeWindow());
        return values ? values->dayNavigation : std::nullopt;
    };
    for (int position = 1; position <= 5; ++position) {
        if (id != MacCommandTable::railId(position))
            continue;
        revealMain();
        if (!shellGuard())
            return;
        const auto today = dayNavigation();
        if (nav.goToRailItem)
            nav.goToRailItem(MacRailItems::all().at(position - 1), today ? today->goToToday : std::function<void()> {});
        return;
    }
    for (int position = 1; position <= MacCommandTable::tabSlots; ++position) {
        if (id != MacCommandTable::tabId(position))
            continue;
        // Not live: nothing at all, not even a beep.
        if (!callOr(nav.shellCommandsAreLive, false))
            return;
        revealMain();
        if (!shellGuard())
            return;
        const MacPlace place = callOr(nav.place, MacPlace::calendarToday);
        if (place == MacPlace::settings) {
            const auto sections = m_deps.settings.sections ? m_deps.settings.sections() : QList<MacCommandInputs::SettingsSection> {};
            if (position <= sections.size() && nav.requestSettings)
                nav.requestSettings(sections.at(position - 1).raw);
            return;
        }
        const QList<MacPlace> tabs = MacCommandState::tabsOf(place);
        if (position > tabs.size())
            return;
        const MacPlace tab = tabs.at(position - 1);
        if (tab == MacPlaces::folded(place)) {
            if (const auto today = dayNavigation(); today && today->goToToday)
                today->goToToday();
        } else if (nav.go) {
            nav.go(tab);
        }
        return;
    }
    if (id == QLatin1String("go.search")) {
        togglePalette();
        return;
    }
    if (id == QLatin1String("go.searchNotes")) {
        revealMain();
        if (shellGuard() && nav.requestNotesSearch)
            nav.requestNotesSearch();
        return;
    }
    if (id == QLatin1String("go.goToDate")) {
        revealMain();
        if (!shellGuard())
            return;
        const auto request = nav.requestGoToDate;
        if (request && m_deps.mainWindow.whenOnScreen)
            m_deps.mainWindow.whenOnScreen(request);
        else if (request)
            request();
        return;
    }
    if (!keyWindowGuard())
        return;
    const MacFocusedValues* values = MacFocusedValues::find(window);
    if (!values)
        return;
    if (id == QLatin1String("go.previous") || id == QLatin1String("go.next") || id == QLatin1String("go.today")) {
        const auto paging = values->dayNavigation;
        if (!paging)
            return;
        const auto& step = id == QLatin1String("go.previous") ? paging->previousDay
            : id == QLatin1String("go.next")                  ? paging->nextDay
                                                              : paging->goToToday;
        if (id == QLatin1String("go.next") && !paging->canGoForward)
            return;
        if (step)
            step();
    } else if (id == QLatin1String("go.previousPlannedDay") || id == QLatin1String("go.nextPlannedDay")) {
        if (const auto jumps = values->timelineJumps) {
            const auto& step = id == QLatin1String("go.previousPlannedDay") ? jumps->previous : jumps->next;
            if (step)
                step();
        }
    } else if (id == QLatin1String("go.previousQuestion") || id == QLatin1String("go.nextQuestion")) {
        if (const auto questions = values->journalQuestions) {
            const auto& step = id == QLatin1String("go.previousQuestion") ? questions->previous : questions->next;
            if (step)
                step();
        }
    }
}

void MacCommands::performItem(const QString& id)
{
    if (!keyWindowGuard())
        return;
    const MacFocusedValues* values = MacFocusedValues::find(activeWindow());
    const auto a = currentItemActions(values);
    MacEditorCommandTarget* editor = values ? values->editorActions.data() : nullptr;
    const auto call = [](const MacItemActions::Action& action) {
        if (action)
            action();
    };
    if (id == QLatin1String("item.duplicate")) {
        if (a && a->duplicate)
            a->duplicate();
        else if (editor && editor->menuState().canDuplicateNote)
            editor->requestDuplicateNote();
        return;
    }
    if (id == QLatin1String("item.noteDetails")) {
        if (editor && editor->menuState().noteWasSaved)
            editor->requestNoteDetails();
        return;
    }
    if (!a)
        return;
    if (id == QLatin1String("item.edit")) call(a->edit);
    else if (id == QLatin1String("item.complete")) call(a->toggleComplete);
    else if (id == QLatin1String("item.moveToTomorrow")) call(a->moveToTomorrow);
    else if (id == QLatin1String("item.moveToAnotherDay")) call(a->moveToAnotherDay);
    else if (id == QLatin1String("item.moveUp")) call(a->moveUp);
    else if (id == QLatin1String("item.moveDown")) call(a->moveDown);
    else if (id == QLatin1String("item.stopRepeating")) call(a->stopRepeating);
    else if (id == QLatin1String("item.openInNewWindow")) call(a->openInNewWindow);
    else if (id == QLatin1String("item.pin")) call(a->unpin && !a->pin ? a->unpin : a->pin);
    else if (id == QLatin1String("item.lock")) call(a->removeLock && !a->lock ? a->removeLock : a->lock);
    else if (id == QLatin1String("item.archive")) call(a->unarchive && !a->archive ? a->unarchive : a->archive);
    else if (id == QLatin1String("item.restore")) call(a->restore);
    else if (id == QLatin1String("item.delete")) call(a->deleteSelection);
    else if (id == QLatin1String("item.deletePermanently")) call(a->deletePermanently);
}

void MacCommands::performHelp(const QString& id)
{
    const auto web = [this](const char* path) {
        if (m_deps.openWebsite)
            m_deps.openWebsite(QString::fromLatin1(path));
    };
    if (id == QLatin1String("help.help"))
        web("/support");
    else if (id == QLatin1String("help.privacy"))
        web("/privacy");
    else if (id == QLatin1String("help.terms"))
        web("/terms");
    else if (id == QLatin1String("help.shortcuts")) {
        if (m_deps.showShortcuts)
            m_deps.showShortcuts();
    } else if (id == QLatin1String("help.about")) {
        if (m_deps.showAbout)
            m_deps.showAbout();
    } else if (id == QLatin1String("help.whatsNew")) {
        if (shellGuard() && m_deps.updater.showWhatsNew)
            m_deps.updater.showWhatsNew();
    } else if (id == QLatin1String("help.feedback")) {
        revealMain();
        if (shellGuard() && m_deps.navigation.requestFeedback)
            m_deps.navigation.requestFeedback();
    } else if (id == QLatin1String("help.checkForUpdates")) {
        if (m_deps.updater.checkForUpdates && callOr(m_deps.updater.canCheck, false))
            m_deps.updater.checkForUpdates();
    }
}

} // namespace tev
