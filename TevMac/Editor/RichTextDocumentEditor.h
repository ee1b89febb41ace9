#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <optional>

namespace tev {

// What a rich-text editor controller offers its views. Views hold the concrete class;
// this interface only names the shape.
class RichTextDocumentEditor {
public:
    virtual ~RichTextDocumentEditor() = default;

    virtual QString title() const = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual const RichTextDocument& document() const = 0;
    virtual void setDocument(const RichTextDocument& document) = 0;
    virtual bool hasUnsavedChanges() const = 0;

    virtual void scheduleSave() = 0;
    virtual void cancelPendingSave() = 0;
    virtual void saveNow() = 0;
    virtual void dismiss() = 0;

    virtual void toggleBlockType(BlockType type, int index) = 0;
    virtual void setTextStyle(TextStyle style, int index) = 0;
    virtual void toggleChecked(const QUuid& blockId) = 0;
    virtual void indent(int index) = 0;
    virtual void outdent(int index) = 0;
    virtual int splitBlock(int index, int offset) = 0;
    virtual std::optional<std::pair<int, int>> mergeWithPrevious(int index) = 0;
};

} // namespace tev
