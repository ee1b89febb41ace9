#pragma once

#include "TevMac/Commands/MacCommandTable.h"
#include "TevMac/Day/MacEditorCommandTarget.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Models/MacPlace.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace tev {

// What the menu bar is evaluated from: plain values read from the active window, its focused
// values and the app's services at one moment. No widgets.
struct MacCommandInputs {
    // The navigation model of the main window.
    MacPlace place = MacPlace::calendarToday;
    bool countdownsInFront = false;
    bool shellCommandsAreLive = false;
    bool calendarLocked = false; // the calendar section's tab lock
    bool notesLocked = false;
    QString settingsSection;
    bool settingsSectionChosen = false;

    // The active window.
    bool hasKeyWindow = false;
    bool keyWindowFloats = false;

    // Its focused values; the item actions already with the grocery list first.
    struct DayNavigation {
        bool canGoForward = true;
        MacPagingUnit unit = MacPagingUnit::day;
    };
    std::optional<DayNavigation> dayNavigation;
    struct ItemActions {
        bool edit = false, toggleComplete = false, duplicate = false, stopRepeating = false;
        bool moveToTomorrow = false, moveToAnotherDay = false, moveUp = false, moveDown = false;
        bool archive = false, unarchive = false, deleteSelection = false, openInNewWindow = false;
        bool pin = false, unpin = false, lock = false, removeLock = false, restore = false;
        bool deletePermanently = false, moveToFolder = false;
        std::optional<QString> editTitle, completeTitle, moveToNextDayTitle, deleteTitle;
    };
    std::optional<ItemActions> itemActions;
    std::optional<MacEditorMenuSnapshot> editor;
    bool groceryDoorPermitsExport = false;
    bool hasGroceryDoor = false;
    bool hasTimelineJumps = false;
    struct JournalQuestions {
        bool previous = false, next = false;
    };
    std::optional<JournalQuestions> journalQuestions;
    struct RewindFind {
        bool next = false, previous = false;
    };
    std::optional<RewindFind> rewindFind;
    struct Columns {
        bool sidebarHidden = false;
        bool noteListHidden = false;
        bool peekingSidebar = false;
        bool showsNotesList = false;
    };
    std::optional<Columns> windowColumns;
    bool sidebarAutoHidden = false;

    // Where the keyboard is: in a note's text or its link panel, Ctrl+K belongs to the link.
    bool keyboardInNoteText = false;
    std::optional<MacKeyEquivalent> quickEntryKey;
    HighlightColor lastHighlight = HighlightColor::yellow;

    // Faces other areas fill; unset reads as "none".
    bool lockCommandIsAvailable = false;
    bool hasMEK = true;
    struct SettingsSection {
        QString raw;
        QString title;
    };
    QList<SettingsSection> settingsSections; // the five of the Go menu, in order
    QList<QString> visibleSettingsSections;
    bool updaterConfigured = false;
    bool updaterCanCheck = false;
    bool hasWhatsNew = false;

    // Stored settings.
    bool showDeclinedEvents = false;
    bool monthShowsTodos = false;

    // Edit menu.
    bool canUndo = false, canRedo = false;
    bool undoAllowed = true, redoAllowed = true;
    QString undoTitle, redoTitle;
    struct TextResponder {
        // The view marks misspelt words, so its two switches can be turned.
        bool hasSpellingSwitches = false;
        bool checksSpelling = false;
        bool checksGrammar = false;
        bool hasSelection = false;
    };
    std::optional<TextResponder> textResponder;
    bool speechAvailable = false;
};

// How one entry shows: the menu bar applies only what changed.
struct MacCommandValue {
    QString title;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    std::optional<MacKeyEquivalent> key;
    bool operator==(const MacCommandValue&) const = default;
};

using MacCommandValues = QHash<QString, MacCommandValue>;

// The titles, enabled states, checks, visibility and keys of every entry of the table.
namespace MacCommandState {

MacCommandValues evaluate(const MacCommandInputs& inputs);

// The five tabs the Go menu offers for a place's page (fewer than two: none).
QList<MacPlace> tabsOf(MacPlace place);
// The sidebar item's title by the three rules.
QString sidebarTitle(const std::optional<MacCommandInputs::Columns>& columns, bool autoHidden);
// A highlight colour's entry id ("format.highlight.pink").
QString highlightId(HighlightColor color);

} // namespace MacCommandState

} // namespace tev
