#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacEditorCommandTarget.h"
#include "TevMac/Kit/MacRewindFindActions.h"
#include "TevMac/Kit/MacWindowColumns.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace tev {

// What the Item menu can do to the focused page's selection; an absent closure means the
// command does not apply.
struct MacItemActions {
    using Action = std::function<void()>;
    using FolderAction = std::function<void(std::optional<Uuid>)>;

    Action edit;
    std::optional<QString> editTitle;
    Action toggleComplete;
    std::optional<QString> completeTitle;
    Action duplicate;
    // Set by a focused note editor offering to duplicate its own note: titles it "Duplicate Note".
    bool duplicatesNote = false;
    Action stopRepeating;
    Action moveToTomorrow;
    std::optional<QString> moveToNextDayTitle;
    Action moveToAnotherDay;
    Action moveUp;
    Action moveDown;
    Action archive;
    Action deleteSelection;
    std::optional<QString> deleteTitle;
    Action openInNewWindow;
    Action pin;
    Action unpin;
    Action lock;
    Action removeLock;
    Action unarchive;
    Action restore;
    Action deletePermanently;
    FolderAction moveToFolder;
    std::optional<std::optional<Uuid>> folderPlace; // absent: not applicable; empty: no folder
    FolderAction newFolderForNotes;
};

// One command of the Item menu as the menu shows it.
struct MacItemCommand {
    QString title;
    MacItemActions::Action action; // empty: shown disabled
};

// The commands in menu order, nullopt standing for a divider; the folder submenu is left to
// the menu, which has the notes store.
std::vector<std::optional<MacItemCommand>> macItemCommands(const MacItemActions& actions);

// The timeline's jumps to the nearest earlier or later planned day.
struct MacTimelineJumpActions {
    std::function<void()> previous;
    std::function<void()> next;
};

// The journal page's question above or below the selected one; absent at either end.
struct MacJournalQuestionActions {
    std::function<void()> previous;
    std::function<void()> next;
};

// The values a focused page publishes for its top-level window; the menu bar reads those of the
// active window. Absent means no page offers it.
class MacFocusedValues final : public QObject {
    Q_OBJECT
public:
    static MacFocusedValues& of(QWidget* window); // made on first use, lives with the window
    // The values of the window of `widget` when a page published some; null otherwise.
    static MacFocusedValues* find(const QWidget* widget);

    QPointer<MacEditorCommandTarget> editorActions;
    std::optional<MacDayNavigationActions> dayNavigation;
    QPointer<QObject> dayNavigationPublisher; // the page whose paging it is
    std::optional<MacItemActions> itemActions;
    std::optional<MacItemActions> groceryItemActions;
    std::optional<MacTimelineJumpActions> timelineJumps;
    std::optional<MacJournalQuestionActions> journalQuestions;
    std::optional<MacRewindFindActions> rewindFind;
    QPointer<MacMarkdownDoorTarget> groceryMarkdown;
    std::optional<MacWindowColumnsFocus> windowColumns;
    std::optional<bool> sidebarAutoHidden;

    void publish() { emit changed(); }

signals:
    void changed();

private:
    explicit MacFocusedValues(QWidget* window);
};

// The Item menu's actions a page hands its window while it shows there, and takes back.
class MacPublishedItemActions {
public:
    // Hands the actions `read` gives to the window of `page`, when the page shows inside one.
    void publish(QWidget* page, const std::function<std::optional<MacItemActions>()>& read);
    // Takes them back from the window, when this page handed them over.
    void withdraw(QWidget* page);

private:
    bool m_published = false;
};

} // namespace tev
