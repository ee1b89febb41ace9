#pragma once

#include "TevMac/Day/MacEditorCaretState.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tev {

// What the menus know of the focused editor besides its caret.
struct MacEditorMenuSnapshot {
    MacEditorCaretState caret;
    bool coordinatorAlive = false; // the text view behind the box still stands
    bool hasFindState = false;
    bool findIsPresented = false;
    bool canPrint = false;
    bool canDuplicateNote = false;
    bool noteWasSaved = false;
    bool noteIsShareable = false;
    bool canShare = false;
    bool canRequestLinkPanel = false;
    bool canToggleSortChecked = false;
    bool canConvertToGrocery = false;
    bool operator==(const MacEditorMenuSnapshot&) const = default;
};

enum class MacShareFormat { plainText, markdown };

// The face a focused note editor (or grocery list) shows the menu bar: its menu and caret
// snapshot with a change signal, and the operations the File, Edit, View, Format and Item
// menus call. The editor's command box implements it and publishes itself as its window's
// `editorActions`; every operation is a no-op where the editor has nothing to do.
class MacMarkdownDoorTarget;

class MacEditorCommandTarget : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MacEditorCommandTarget() override = default;

    virtual MacEditorMenuSnapshot menuState() const = 0;
    // The note's Markdown door, while the editor has a note's view model.
    virtual MacMarkdownDoorTarget* markdownDoor() { return nullptr; }

    // File and Item menus.
    virtual void print() {}
    virtual void requestDuplicateNote() {}
    virtual void requestVersionHistory() {}
    virtual void requestNoteDetails() {}
    virtual void share(MacShareFormat format) { (void)format; }
    // View menu: an absolute change of magnification (Zoom In +0.1, Zoom Out -0.1), or 1.0.
    virtual void zoomBy(double step) { (void)step; }
    virtual void zoomToActualSize() {}
    // Find.
    virtual void showFind(bool replacing) { (void)replacing; }
    virtual void findNext() {}
    virtual void findPrevious() {}
    virtual void revealMatch(bool forwards) { (void)forwards; }
    virtual void useSelectionForFind() {}
    virtual void hideFind() {}
    // Format.
    virtual void applyTextStyle(TextStyle style, const QString& actionName) { (void)style, (void)actionName; }
    virtual void applyBlockType(BlockType type, const QString& actionName) { (void)type, (void)actionName; }
    virtual void toggleInlineStyle(InlineStyle style) { (void)style; }
    virtual void toggleCheckedItems() {}
    virtual void toggleSortChecked() {}
    virtual void insertDivider() {}
    virtual void applyHighlight(std::optional<HighlightColor> color) { (void)color; }
    // Opens the link panel, or closes it when one is up.
    virtual void linkCommand() {}
    virtual void removeLink() {}
    virtual void changeIndent(bool deeper) { (void)deeper; }
    virtual void moveBlock(bool up) { (void)up; }
    virtual void convertToGrocery() {}

signals:
    void menuStateChanged();
};

// The door through which a focused grocery list (or a note) offers its Markdown: copying and
// exporting it.
class MacMarkdownDoorTarget : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MacMarkdownDoorTarget() override = default;

    // The note exists and is not locked (or was unlocked since), nor the app or Notes.
    virtual bool permitsExport() const = 0;
    // Writes the editor's pending words.
    virtual void flush() {}
    // The suggested file name and the Markdown text; none when the note cannot give it.
    struct Export {
        QString fileName;
        QString markdown;
    };
    virtual std::optional<Export> markdownExport() = 0;
    virtual void copyAsMarkdown() {}
    virtual void exportPDF(QWidget* window) { (void)window; }
    // Run when the door declines (the editor's beeps).
    virtual void refuse() {}
};

} // namespace tev
