#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <QHash>

namespace tev {

// A small, forgiving scanner that turns pasted or dropped HTML into a note document,
// keeping what a note can hold and dropping everything else. Not a conforming HTML
// parser; it never fails and keeps no shared mutable state.
class HTMLPasteImporter {
public:
    enum class WhiteSpace { collapse, preserve, preserveLineBreaks };

    struct Frame {
        QString tag;
        InlineStyleSet adds;
        InlineStyleSet removes;
        std::optional<Url> link;
        bool isAnchor = false;
        int blockCountAtOpen = 0;
        std::optional<WhiteSpace> whiteSpace;
        std::optional<bool> ariaChecked;
    };

    struct ParsedTag {
        QString name;
        bool isClosing = false;
        bool isSelfClosing = false;
        QHash<QString, QString> attributes;
        qsizetype end = 0;
    };

    // Nothing when the input holds no text. Malformed UTF-8 becomes U+FFFD.
    static std::optional<RichTextDocument> blocks(const QByteArray& htmlData);
    static std::optional<RichTextDocument> blocks(const QString& html);

    // One import: created empty, fed once, finished once.
    class ImportState {
    public:
        void feed(const QString& html);
        std::optional<RichTextDocument> finish();

    private:
        friend class HTMLPasteImporter;
        void flush();
        void appendText(const QString& raw);
        void appendSpan(const QString& text);
        void handleOpen(const ParsedTag& tag);
        void handleClose(const ParsedTag& tag);
        void closeBlock(bool force);
        InlineStyleSet currentStyles() const;
        std::optional<Url> currentLink() const;
        WhiteSpace currentWhiteSpace() const;
        const Frame* whiteSpaceFrame() const;
        struct Kind {
            BlockType type = BlockType::paragraph;
            TextStyle style = TextStyle::body;
            int indent = 0;
            bool listItem = false;
        };
        Kind blockKind() const;
        QString collapse(const QString& segment) const;
        // What the frames up to and including one frame imply for its content.
        struct FrameContext {
            InlineStyleSet styles;
            int whiteSpaceFrame = -1;
            int anchorFrame = -1;
            int itemFrame = -1; // innermost "li"
            int itemLists = 0;  // "ul"/"ol" frames outside that "li"
            bool itemListOrdered = false;
            int lists = 0;
            bool innermostListOrdered = false;
            std::optional<TextStyle> heading; // innermost "h1" to "h3"
        };
        const FrameContext& context() const;
        void pushFrame(Frame frame);
        void popFrames(int count);

        QList<Block> m_blocks;
        QList<std::optional<bool>> m_codeLineFlags;
        QList<Frame> m_frames;
        QList<FrameContext> m_contexts; // one per frame
        QHash<QString, int> m_openCounts; // open frames per tag name
        QList<InlineSpan> m_spans;
        std::optional<bool> m_pendingCheckbox;
        bool m_sawBlockBoundary = false;
        int m_skipDepth = 0;
        std::optional<QString> m_skipTag;
        QString m_pendingText;
    };

    static QString decodeEntities(const QString& text);
    // Reads a tag at `position` (the "<"); nothing when it is not a tag.
    static std::optional<ParsedTag> readTag(const QString& text, qsizetype position);
};

// The last character of a string, or nothing when it is empty.
std::optional<QChar> lastCharacter(const QString& text);

} // namespace tev
