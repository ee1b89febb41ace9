#pragma once

#include "TevMac/Day/MacEditorCommandTarget.h"
#include "TevMac/NotesPage/MacEditorMenuState.h"
#include "TevMac/NotesPage/MacEditorNotice.h"
#include "TevMac/NotesPage/MacEditorPresentation.h"
#include "TevMac/NotesPage/MacFindState.h"
#include "TevMac/NotesPage/MacNoteEditorCoordinator.h"
#include "TevMac/NotesPage/MacNoteViewState.h"
#include "TevMac/RichText/RichTextExporter.h"

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Notes/NoteEditorViewModel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

// The meeting point of a focused note editor (or grocery list) and the menus: weak links to
// the editor's coordinator and model, its companions (find, notice, sheets wanted, caret
// facts), the view state carried across a rebuild, and the actions the host installs and
// the menus call. One box per editor; the editor holding the keyboard publishes it for its
// top-level window. Main thread only.
class MacEditorActionsBox : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    using ShareAction = std::function<void(NoteTextExport::Format)>;

    explicit MacEditorActionsBox(QObject* parent = nullptr);
    ~MacEditorActionsBox() override;

    // ---- Weak links (cleared when their objects go)
    MacNoteEditorCoordinator* coordinator() const { return m_coordinator; }
    void setCoordinator(MacNoteEditorCoordinator* coordinator) { m_coordinator = coordinator; }
    NoteEditorViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(NoteEditorViewModel* viewModel);
    UndoManager* windowUndoManager() const { return m_windowUndoManager; }
    void setWindowUndoManager(UndoManager* undo) { m_windowUndoManager = undo; }
    // Written only by `MacEditorAnchorReader`.
    QWidget* anchorView() const { return m_anchorView; }
    void setAnchorView(QWidget* view) { m_anchorView = view; }

    // ---- Companions, made with the box
    MacFindState& find() { return m_find; }
    MacEditorNotice& notice() { return m_notice; }
    MacEditorPresentation& presentation() { return m_presentation; }
    MacEditorMenuState& menu() { return m_menu; }
    // The box as the menu bar's editor target.
    MacEditorCommandTarget& commandTarget() { return *m_commandTarget; }
    MacNoteViewStateCell& viewStateCell() { return m_viewStateCell; }
    // A view state for the next text view made; the editor takes it once.
    std::optional<MacNoteViewState> pendingViewState;

    // ---- Actions the host installs (unset: the menu item does nothing)
    Action requestLinkPanel;
    Action requestDuplicateNote;
    Action requestVersionHistory;
    Action requestNoteDetails;
    Action toggleSortChecked;
    Action convertToGrocery;
    ShareAction share;
    Action print;

    // ---- What the menus ask
    // The note was saved at least once; false without a model.
    bool noteWasSaved() const;
    // The note may leave the editor (Markdown, PDF): saved, and unlocked or unlocked for
    // this sitting; false without a model.
    bool noteIsShareable() const;
    // Writes the named note's pending words now when the attached editor shows it.
    void flushOpenEditor(const Uuid& noteId);

    // Shows the share picker for a text at a widget; nothing when it is not in a window.
    static void presentSharePicker(const QString& text, const QString& subject, QWidget* at);

    // ---- The focused box of a top-level window (set by the editor holding the keyboard)
    // Publishing also writes the window's focused `editorActions` (the box's command target,
    // or none) and tells the menus.
    static void publish(QWidget* window, MacEditorActionsBox* box);
    static MacEditorActionsBox* focused(QWidget* window);

signals:
    // The view model or its saved, locked state changed, or the unlocked notes did: menus
    // reading `noteWasSaved` and `noteIsShareable` read again.
    void shareabilityChanged();

private:
    QPointer<MacNoteEditorCoordinator> m_coordinator;
    QPointer<NoteEditorViewModel> m_viewModel;
    QPointer<UndoManager> m_windowUndoManager;
    QPointer<QWidget> m_anchorView;
    MacFindState m_find;
    MacEditorNotice m_notice;
    MacEditorPresentation m_presentation;
    MacEditorMenuState m_menu;
    MacNoteViewStateCell m_viewStateCell;
    QList<QMetaObject::Connection> m_modelConnections;
    MacEditorCommandTarget* m_commandTarget = nullptr; // a child
};

} // namespace tev
