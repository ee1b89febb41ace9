#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <optional>

namespace tev {

// Where the caret of a focused note editor stands, as the Format and Edit menus read it to
// check and enable their items. A default value is the state of no editor at all. Equal when
// every field is (an absent optional equals only an absent one).
struct MacEditorCaretState {
    std::optional<TextStyle> textStyle;
    std::optional<BlockType> blockType;
    bool coversChecklistItem = false;
    bool checklistItemsAreChecked = false;
    bool isOnLink = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool noteHasChecklist = false;
    bool sortsCheckedItems = true;
    bool isReadOnly = false;
    bool titleHasKeyboard = false;
    std::optional<HighlightColor> highlightColor;
    bool operator==(const MacEditorCaretState&) const = default;
};

} // namespace tev
