#pragma once

#include "TevMac/RichText/RichTextDocument.h"

namespace tev {

// Markdown and readable plain text of a note, for sharing, dragging and export.
// The Markdown dialect is fixed and simple; nothing in the text is escaped.
class RichTextExporter {
public:
    enum class ChunkKind { standalone, listItem, quoteLine };

    // The localised word "Note", for notes without a title.
    static QString untitledNoteName();

    static QString markdown(const QString& title, const RichTextDocument& document, int baseHeadingLevel,
                            const std::optional<QList<int>>& listNumbers = std::nullopt);
    static QString inlineMarkdown(const InlineSpan& span);
    static QString inlineMarkdown(const QList<InlineSpan>& spans);

    static QString plainText(const QString& title, const RichTextDocument& document);
    static QString plainText(const QList<Block>& blocks, const std::optional<QList<int>>& listNumbers = std::nullopt);
    static QString plainTextLine(const Block& block, int listNumber);
    static std::optional<QString> listMarker(const Block& block, int listNumber);
};

// A transferable text of one note.
struct NoteTextExport {
    enum class Format { plainText, markdown };
    QString title;
    RichTextDocument document;
    Format format = Format::markdown;
    QString text() const;
};

// A note's name for files and print jobs: the trimmed title, or "Note". Never holds a path
// separator, a NUL or a leading dot, since the title may come from another device.
QString noteExportName(const QString& title);

} // namespace tev
