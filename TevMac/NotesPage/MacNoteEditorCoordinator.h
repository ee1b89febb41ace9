#pragma once

#include <QObject>

namespace tev {

class NoteEditorViewModel;

// What the command box asks of the note editor's text coordinator. The editor's own
// coordinator implements it; the box holds it weakly.
class MacNoteEditorCoordinator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MacNoteEditorCoordinator() override = default;
    // The model of the note the editor shows now (it may differ from the box's own link).
    virtual NoteEditorViewModel* viewModel() const = 0;
};

} // namespace tev
