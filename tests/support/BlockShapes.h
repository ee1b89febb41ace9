#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace tev::testsupport {

// What a test reads of a block: its type, words, indent, style and check.
struct BlockShape {
    BlockType type;
    QString text;
    std::int64_t indent = 0;
    TextStyle style = TextStyle::body;
    std::optional<bool> checked = std::nullopt;
};

// Expects `blocks`, read from `input`, to have exactly the shapes given, in order.
inline void expectBlockShapes(const QList<Block>& blocks, const QList<BlockShape>& expected, const QString& input)
{
    ASSERT_EQ(blocks.size(), expected.size()) << input.toStdString();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        EXPECT_EQ(b.type, expected[i].type) << input.toStdString() << " #" << i;
        EXPECT_EQ(b.text(), expected[i].text) << input.toStdString() << " #" << i;
        EXPECT_EQ(b.indent, expected[i].indent) << input.toStdString() << " #" << i;
        EXPECT_EQ(b.textStyle, expected[i].style) << input.toStdString() << " #" << i;
        EXPECT_EQ(b.metadata.isChecked, expected[i].checked) << input.toStdString() << " #" << i;
    }
}

} // namespace tev::testsupport
