#pragma once

#include "TevMac/RichText/AttributedLine.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <QHash>
#include <QTextDocument>

namespace tev {

// One line of the editor's text (see EditorAttributes.h for how a QTextDocument holds it).
struct LineSlice {
    AttributedLine attr;
    std::optional<QTextBlockFormat> terminatorParagraphStyle;
    std::optional<QString> terminatorTextStyle;
    std::optional<QString> terminatorListKind;
    std::optional<QUuid> leadingSeparatorBlockId;
};

// Keys of previous blocks by type and text, handed out in block order, each once.
class FingerprintIndex {
public:
    struct Key {
        BlockType type;
        QString text;
        bool operator==(const Key&) const = default;
    };
    explicit FingerprintIndex(const QList<Block>& blocks);
    std::optional<QUuid> claim(const Key& key);

private:
    QHash<QString, QList<QUuid>> m_idsByKey;
    QHash<QString, int> m_claimedCountByKey;
};

// Reads the editor's text back into blocks, keeping every block id it can match.
class AttributedStringParser {
public:
    struct LineKind {
        BlockType type = BlockType::paragraph;
        int markerLength = 0;
        std::optional<bool> checked;
    };
    struct RunStyles {
        InlineStyleSet styles;
        std::optional<HighlightColor> highlightColor;
        std::optional<Url> linkURL;
    };

    static QList<LineSlice> lineSlices(const QTextDocument& text);
    static std::pair<int, std::optional<QList<LineSlice>>> lineSlices(const QTextDocument& text, int first, int end);
    static std::pair<int, std::optional<LineSlice>> lineSlice(const QTextDocument& text, int line);
    static Block block(const LineSlice& slice, const QList<Block>& previous, int index);
    static QList<InlineSpan> spans(const AttributedLine& line, int from);
    static RunStyles inlineStyles(const QTextCharFormat& attributes);
    static TextStyle textStyle(const AttributedLine& line);
    static int indentLevel(const std::optional<QTextBlockFormat>& paragraphStyle, BlockType type);
    static LineKind lineKind(const AttributedLine& line);
    static bool lineHasFlag(const AttributedLine& line, int key);
    static bool isHiddenMarkerRun(const QTextCharFormat& attributes);
    static std::optional<qsizetype> newlineLocation(int n, QStringView string, qsizetype from);
    static int newlineCount(QStringView string, qsizetype from, qsizetype to);

    // Whole-text parse with block identity.
    static RichTextDocument parse(const QTextDocument& text, const RichTextDocument& previous);
    // Fast paths while typing; nothing when they cannot decide (parse the whole text then).
    static std::optional<RichTextDocument> reparse(const QTextDocument& text, int line, const RichTextDocument& previous);
    static std::optional<RichTextDocument> reparseAfterSplit(const QTextDocument& text, int line, const RichTextDocument& previous);
    static std::optional<RichTextDocument> reparseAfterMerge(const QTextDocument& text, int line, const RichTextDocument& previous);
    static std::optional<QList<Block>> reconcile(const QList<LineSlice>& lines, const QList<Block>& window,
                                                 const QList<Block>& blocks, std::pair<int, int> range);
};

} // namespace tev
