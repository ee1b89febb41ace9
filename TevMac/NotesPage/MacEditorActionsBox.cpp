#include "TevMac/NotesPage/MacEditorActionsBox.h"

#include "TevMac/Day/MacItemActions.h"
#include "TevMac/NotesPage/MacEditorBoxCommandTarget.h"
#include "TevMac/NotesPage/MacNoteLockFacts.h"
#include "TevMac/NotesPage/MacNoteSharePicker.h"

namespace tev {

namespace {
// The box a window's focused editor published; a child of the window, so it goes with it.
class MacEditorActionsFocus : public QObject {
public:
    using QObject::QObject;
    QPointer<MacEditorActionsBox> box;
};
constexpr char focusObjectName[] = "tev-editor-actions-focus";

MacEditorActionsFocus* focusOf(QWidget* window, bool make)
{
    if (!window)
        return nullptr;
    window = window->window();
    for (QObject* child : window->children()) {
        if (child->objectName() == QLatin1String(focusObjectName))
            return static_cast<MacEditorActionsFocus*>(child);
    }
    if (!make)
        return nullptr;
    auto* focus = new MacEditorActionsFocus(window);
    focus->setObjectName(QLatin1String(focusObjectName));
    return focus;
}
} // namespace

MacEditorActionsBox::MacEditorActionsBox(QObject* parent) : QObject(parent)
{
    m_commandTarget = new MacEditorBoxCommandTarget(*this);
    connect(&MacNoteLockFacts::changes(), &MacNoteLockFacts::unlockedNotesChanged, this,
            &MacEditorActionsBox::shareabilityChanged);
}

MacEditorActionsBox::~MacEditorActionsBox() = default;

void MacEditorActionsBox::setViewModel(NoteEditorViewModel* viewModel)
{
    if (viewModel == m_viewModel)
        return;
    for (const auto& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_viewModel = viewModel;
    if (viewModel) {
        m_modelConnections << connect(viewModel, &NoteEditorViewModel::hasSavedInitiallyChanged, this,
                                      &MacEditorActionsBox::shareabilityChanged)
                           << connect(viewModel, &NoteEditorViewModel::isLockedChanged, this,
                                      &MacEditorActionsBox::shareabilityChanged)
                           << connect(viewModel, &QObject::destroyed, this, &MacEditorActionsBox::shareabilityChanged);
    }
    emit shareabilityChanged();
}

bool MacEditorActionsBox::noteWasSaved() const { return m_viewModel && m_viewModel->hasSavedInitially(); }

bool MacEditorActionsBox::noteIsShareable() const
{
    if (!m_viewModel || !m_viewModel->hasSavedInitially())
        return false;
    return !m_viewModel->isLocked() || MacNoteLockFacts::current().unlockedNotes().contains(m_viewModel->noteId());
}

void MacEditorActionsBox::flushOpenEditor(const Uuid& noteId)
{
    if (!m_coordinator)
        return;
    // The model the editor shows now, not the box's own link.
    NoteEditorViewModel* shown = m_coordinator->viewModel();
    if (shown && shown->noteId() == noteId)
        shown->flushNow();
}

void MacEditorActionsBox::presentSharePicker(const QString& text, const QString& subject, QWidget* at)
{
    MacNoteSharePicker::present(text, subject, at);
}

void MacEditorActionsBox::publish(QWidget* window, MacEditorActionsBox* box)
{
    if (MacEditorActionsFocus* focus = focusOf(window, box != nullptr))
        focus->box = box;
    if (!window || (!box && !MacFocusedValues::find(window)))
        return;
    MacFocusedValues& values = MacFocusedValues::of(window->window());
    values.editorActions = box ? &box->commandTarget() : nullptr;
    values.publish();
}

MacEditorActionsBox* MacEditorActionsBox::focused(QWidget* window)
{
    MacEditorActionsFocus* focus = focusOf(window, false);
    return focus ? focus->box.data() : nullptr;
}

} // namespace tev
