#pragma once

#include "TevMac/Day/MacEditorCommandTarget.h"

#include <QPointer>

namespace tev {

class MacEditorActionsBox;

// The command box as the menu bar sees it: answers the menu snapshot from the box (its caret,
// whether its coordinator still stands, which actions the host installed, the note's saved and
// shareable facts) and forwards the menu's operations to the installed actions. Owned by the
// box; tells the menus when the caret, the shareability or the wanted sheets change.
class MacEditorBoxCommandTarget final : public MacEditorCommandTarget {
    Q_OBJECT
public:
    explicit MacEditorBoxCommandTarget(MacEditorActionsBox& box);

    MacEditorMenuSnapshot menuState() const override;

    void print() override;
    void requestDuplicateNote() override;
    void requestVersionHistory() override;
    void requestNoteDetails() override;
    void share(MacShareFormat format) override;
    void linkCommand() override;
    void toggleSortChecked() override;
    void convertToGrocery() override;

private:
    QPointer<MacEditorActionsBox> m_box;
};

} // namespace tev
