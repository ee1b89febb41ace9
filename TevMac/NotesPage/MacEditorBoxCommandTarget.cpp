#include "TevMac/NotesPage/MacEditorBoxCommandTarget.h"

#include "TevMac/NotesPage/MacEditorActionsBox.h"

namespace tev {

MacEditorBoxCommandTarget::MacEditorBoxCommandTarget(MacEditorActionsBox& box) : MacEditorCommandTarget(&box), m_box(&box)
{
    connect(&box.menu(), &MacEditorMenuState::caretChanged, this, &MacEditorCommandTarget::menuStateChanged);
    connect(&box, &MacEditorActionsBox::shareabilityChanged, this, &MacEditorCommandTarget::menuStateChanged);
    connect(&box.presentation(), &MacEditorPresentation::showsVersionHistoryChanged, this,
            &MacEditorCommandTarget::menuStateChanged);
    connect(&box.presentation(), &MacEditorPresentation::showsNoteDetailsChanged, this,
            &MacEditorCommandTarget::menuStateChanged);
    connect(&box.find(), &MacFindState::changed, this, &MacEditorCommandTarget::menuStateChanged);
}

MacEditorMenuSnapshot MacEditorBoxCommandTarget::menuState() const
{
    MacEditorMenuSnapshot state;
    if (!m_box)
        return state;
    MacEditorActionsBox& box = *m_box;
    state.caret = box.menu().caret();
    state.coordinatorAlive = box.coordinator() != nullptr;
    state.hasFindState = true;
    state.findIsPresented = box.find().isPresented();
    state.noteWasSaved = box.noteWasSaved();
    state.noteIsShareable = box.noteIsShareable();
    state.canPrint = bool(box.print);
    state.canDuplicateNote = bool(box.requestDuplicateNote);
    state.canShare = bool(box.share) && state.noteIsShareable;
    state.canRequestLinkPanel = bool(box.requestLinkPanel);
    state.canToggleSortChecked = bool(box.toggleSortChecked);
    state.canConvertToGrocery = bool(box.convertToGrocery);
    return state;
}

namespace {
void run(const QPointer<MacEditorActionsBox>& box, MacEditorActionsBox::Action MacEditorActionsBox::*action)
{
    if (box && (box.data()->*action))
        (box.data()->*action)();
}
} // namespace

void MacEditorBoxCommandTarget::print() { run(m_box, &MacEditorActionsBox::print); }
void MacEditorBoxCommandTarget::requestDuplicateNote() { run(m_box, &MacEditorActionsBox::requestDuplicateNote); }
void MacEditorBoxCommandTarget::linkCommand() { run(m_box, &MacEditorActionsBox::requestLinkPanel); }
void MacEditorBoxCommandTarget::toggleSortChecked() { run(m_box, &MacEditorActionsBox::toggleSortChecked); }
void MacEditorBoxCommandTarget::convertToGrocery() { run(m_box, &MacEditorActionsBox::convertToGrocery); }

void MacEditorBoxCommandTarget::requestVersionHistory() { run(m_box, &MacEditorActionsBox::requestVersionHistory); }
void MacEditorBoxCommandTarget::requestNoteDetails() { run(m_box, &MacEditorActionsBox::requestNoteDetails); }

void MacEditorBoxCommandTarget::share(MacShareFormat format)
{
    if (m_box && m_box->share)
        m_box->share(format == MacShareFormat::plainText ? NoteTextExport::Format::plainText
                                                         : NoteTextExport::Format::markdown);
}

} // namespace tev
