#pragma once

#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <optional>

namespace tev {

// One run of equal character attributes inside a line (offsets in UTF-16 units).
struct TextRun {
    int start = 0;
    int length = 0;
    QTextCharFormat format;
};

// One line of attributed text, copied out of a QTextDocument block: its characters, its
// attribute runs, its paragraph style and the text list it belongs to.
struct AttributedLine {
    QString text;
    QList<TextRun> runs;
    QTextBlockFormat paragraphStyle;
    std::optional<QTextListFormat> list;

    static AttributedLine fromBlock(const QTextBlock& block);
    bool isEmpty() const { return text.isEmpty(); }
    int length() const { return int(text.size()); }
    // The attributes of the character at `position` (empty format when out of range).
    QTextCharFormat formatAt(int position) const;
    // The runs clipped to [from, length).
    QList<TextRun> runsFrom(int from) const;
};

} // namespace tev
