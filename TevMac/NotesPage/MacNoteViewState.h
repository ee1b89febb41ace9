#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QObject>
#include <optional>

namespace tev {

// Where a note's reading stood: the line at the top of the view and how far down it was.
struct MacNoteBlockAnchor {
    std::optional<Uuid> blockId;
    int lineIndex = 0;
    int offsetInLine = 0;
    double screenY = 0;
    bool atTop = false;
    bool operator==(const MacNoteBlockAnchor&) const = default;
};

// What an editor carries when it is rebuilt: focus, caret, selection and reading place.
struct MacNoteViewState {
    enum class Focus { body, title, none };
    struct TitleSelection {
        int location = 0;
        int length = 0;
        bool operator==(const TitleSelection&) const = default;
    };
    Focus focus = Focus::none;
    std::optional<Uuid> caretBlockId;
    int caretOffset = 0;
    int selectionLength = 0;
    std::optional<TitleSelection> titleSelection;
    std::optional<MacNoteBlockAnchor> anchor;
    bool operator==(const MacNoteViewState&) const = default;
};

// A cell the live editor records its latest view state into; the command box owns it and
// the editor's coordinator holds it weakly.
class MacNoteViewStateCell : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::optional<MacNoteViewState> state;
};

} // namespace tev
