#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <QColor>
#include <QFont>
#include <QMimeData>
#include <QTextDocument>
#include <memory>

class QClipboard;

namespace tev {

// Copying blocks to the clipboard, printable text and PDF export of a note.
//
// The clipboard item has three flavours: "text/plain", the note-blocks type (a JSON
// array of blocks in the stored element form, unsorted keys) and "text/html" for
// rich-text applications (lists, check boxes, quotes, code and highlights kept).
class RichTextCopier {
public:
    static inline const QString noteBlocksMimeType = QStringLiteral("com.brindlewharf.tev.note-blocks");

    // Bit 0: the selection begins inside the first block. Bit 8: it ends at the very start
    // of the last block (set only when more than one block is copied).
    enum PartialFlag : int { beginsInsideFirst = 0x1, endsAtStartOfLast = 0x100 };

    // One text list of the rich flavour: lists of consecutive items share an id.
    struct TextList {
        int id = 0;
        QString markerFormat; // "{decimal}.", "{lower-alpha}.", "{lower-roman}.", "{disc}", "{circle}", "{square}"
        int start = 1;
        bool operator==(const TextList&) const = default;
    };
    struct ReadablePrefix {
        enum class Kind { listItem, checkbox, divider };
        Kind kind = Kind::listItem;
        QString marker;            // list marker or check-box glyph
        QList<TextList> textLists; // outermost first, for list items
    };

    // Nothing for no blocks (the clipboard keeps its contents).
    static std::unique_ptr<QMimeData> mimeData(const QList<Block>& blocks, const QList<int>& ordinals, int partial);
    static void write(const QList<Block>& blocks, const QList<int>& ordinals, int partial, QClipboard* clipboard);
    // The note-blocks flavour read back; nothing when absent, undecodable or empty.
    static std::optional<QList<Block>> readNoteBlocks(const QMimeData& data);

    static QString plainText(const QList<Block>& blocks, const QList<int>& ordinals, int partial);
    static QByteArray noteBlocksData(const QList<Block>& blocks);
    static QString html(const QList<Block>& blocks, const QList<int>& ordinals, int partial);
    static QList<std::optional<ReadablePrefix>> readablePrefixes(const QList<Block>& blocks, const QList<int>& ordinals, int partial);
    static QString markerFormat(BlockType type, qint64 level);
    static qreal textWidth(const QString& text, const QFont& font);

    // The colour of a highlight on white paper in the light appearance.
    static QColor highlightColor(HighlightColor color);

    // Printable text: serif fonts, paper indents, list markers and print properties
    // (PrintProperty) for check boxes, highlights, strike lines and keep-with-next.
    static std::unique_ptr<QTextDocument> printableText(const QString& title, const QList<Block>& blocks);
    static void appendPrintableBlocks(const QList<Block>& blocks, QTextDocument& target, qreal bodySize, qreal titleSize,
                                      qreal headingSize);
    static QFont serifFont(qreal size, QFont::Weight weight);

    // PDF of printable text on Letter or A4 pages with a "page of count" footer.
    static std::optional<QByteArray> renderPDF(const QTextDocument& printable, const QString& title, bool usesLetterPaper);
    static bool localeUsesLetterPaper();
    static bool regionUsesLetterPaper(const QString& regionCode);
};

} // namespace tev
