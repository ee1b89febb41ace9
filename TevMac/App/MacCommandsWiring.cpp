#include "TevMac/App/MacCommandsWiring.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacMenuKeyGuard.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuickEntryChord.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/MacSpeech.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Store/LockSettings.h"

#include <QDesktopServices>

namespace tev {

namespace {

LockableTab lockableTabOf(MacSection section)
{
    switch (section) {
    case MacSection::today: return LockableTab::today;
    case MacSection::habits: return LockableTab::habits;
    case MacSection::goals: return LockableTab::goals;
    case MacSection::notes: return LockableTab::notes;
    case MacSection::journal: return LockableTab::journal;
    }
    return LockableTab::today;
}

} // namespace

MacCommands::Dependencies macCommandsDependencies(TevMacApp& app)
{
    MacNavigation* navigation = &app.services().navigation();
    MacNavModel* model = &navigation->model();
    MacCommands::Dependencies deps;
    MacCommands::Navigation& nav = deps.navigation;
    nav.place = [model] { return model->place(); };
    nav.countdownsInFront = [model] { return model->goalsFrontColumn() == GoalKind::countdown; };
    nav.shellCommandsAreLive = [model] { return model->shellCommandsAreLive(); };
    nav.mainWindowHoldsSheet = [navigation] { return windowHoldsSheet(navigation->mainWindow().window()); };
    nav.settingsSection = [model] { return model->settingsSection(); };
    nav.settingsSectionChosen = [model] { return model->settingsSectionChosen(); };
    nav.calendarLocked = [model] { return model->context().isTabLocked(LockableTab::today); };
    nav.notesLocked = [model] { return model->context().isTabLocked(LockableTab::notes); };
    nav.requestNewItem = [model](MacNewItemKind kind) {
        switch (kind) {
        case MacNewItemKind::todo: model->requestNewTodo(); break;
        case MacNewItemKind::habit: model->requestNewHabit(); break;
        case MacNewItemKind::goal: model->requestNewGoal(); break;
        case MacNewItemKind::countdown: model->requestNewCountdown(); break;
        case MacNewItemKind::note: model->requestNewNote(); break;
        case MacNewItemKind::journalEntry: model->requestJournalEntry(); break;
        }
    };
    nav.requestNewEvent = [model] { model->requestNewEvent(); };
    nav.requestNewFolder = [model] { model->requestNewFolder(); };
    nav.requestGoToDate = [model] { model->requestGoToDate(); };
    nav.requestNotesSearch = [model] { model->requestNotesSearch(); };
    nav.requestFeedback = [model] { model->requestFeedback(); };
    nav.requestSettings = [model](const QString& section) { model->requestSettings(section); };
    nav.go = [model](MacPlace place) { model->go(place); };
    nav.goToRailItem = [model](MacRailItem item, const std::function<void()>& reselect) { model->goToRailItem(item, reselect); };

    TevMacApp* owner = &app;
    deps.mainWindow.reveal = [owner] { owner->showMainWindow(); };
    deps.mainWindow.whenOnScreen = [navigation](std::function<void()> work) { navigation->mainWindow().whenOnScreen(std::move(work)); };
    deps.showAbout = [owner] { owner->showAbout(); };
    deps.showShortcuts = [owner] { owner->showShortcuts(); };
    deps.showQuickEntry = [owner] {
        if (owner->showQuickEntry)
            owner->showQuickEntry();
    };
    deps.quit = [owner] { owner->quitGuard().quitCommand(); };
    deps.quickEntryKey = [navigation] { return navigation->quickEntryChord().menuKeyEquivalent(); };
    deps.keyboardInNoteText = [navigation] { return navigation->keyGuard().keyboard().keyboardIn() != MacKeyboardIn::elsewhere; };
    // The guard's palette hooks, once the palette fills them.
    deps.palette.closeIfOpen = [navigation]() -> bool {
        const auto& hooks = navigation->keyGuard().hooks();
        return hooks.closePaletteIfOpen && hooks.closePaletteIfOpen();
    };
    deps.palette.open = [navigation] {
        const auto& hooks = navigation->keyGuard().hooks();
        if (hooks.openPalette)
            hooks.openPalette();
        else
            MacCommands::beep();
    };
    deps.openWebsite = [](const QString& path) {
        const QUrl url = websiteURL(path);
        if (url.isValid())
            QDesktopServices::openUrl(url);
    };
    deps.speechAvailable = [] { return MacSpeech::shared().isAvailable(); };
    deps.startSpeaking = [](const QString& text) { MacSpeech::shared().speak(text); };
    deps.stopSpeaking = [] { MacSpeech::shared().stop(); };
    deps.defaults = &appDefaults();
    return deps;
}

void macWireUndoCommands(MacUndoCommands& undo, TevMacApp& app)
{
    MacNavModel* model = &app.services().navigation().model();
    MacNavigation* navigation = &app.services().navigation();
    undo.lock.isTabLocked = [model](MacSection section) { return model->context().isTabLocked(lockableTabOf(section)); };
    undo.lock.isAppLocked = [model] { return model->context().isAppLocked(); };
    undo.lock.keyWindowContentLocked = [model, navigation](QWidget* window) {
        if (window != navigation->mainWindow().window())
            return false;
        const auto section = MacSections::forPlace(MacPlaces::rawValue(model->place()));
        return section && model->context().isTabLocked(lockableTabOf(*section));
    };
}

void macConnectCommands(MacCommands& commands, TevMacApp& app)
{
    MacNavigation& navigation = app.services().navigation();
    QObject::connect(&navigation.model(), &MacNavModel::changed, &commands, &MacCommands::invalidate);
    QObject::connect(&navigation.quickEntryChord(), &MacQuickEntryChord::chordChanged, &commands, &MacCommands::invalidate);
    QObject::connect(&navigation.quickEntryChord(), &MacQuickEntryChord::isTakenBySystemChanged, &commands,
                     &MacCommands::invalidate);
    QObject::connect(&navigation.keyGuard().keyboard(), &MacNoteTextKeyboard::keyboardInChanged, &commands,
                     &MacCommands::invalidate);
}

} // namespace tev
