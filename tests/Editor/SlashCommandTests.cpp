#include "TevMac/Editor/SlashCommand.h"

#include <gtest/gtest.h>

using namespace tev;

TEST(SlashCommands, MenuOrderNamesAndSearchWords)
{
    const QList<SlashCommand>& all = allSlashCommands();
    ASSERT_EQ(all.size(), 9);
    EXPECT_EQ(all.front(), SlashCommand::title);
    EXPECT_EQ(all.back(), SlashCommand::divider);
    EXPECT_EQ(slashCommandTitle(SlashCommand::bulletList), "Bulleted list");
    EXPECT_EQ(slashCommandSubtitle(SlashCommand::code), "Monospaced block for snippets");
    EXPECT_EQ(slashCommandSearchWords(SlashCommand::quote), "quote quotation");
    EXPECT_EQ(slashCommandSearchWords(SlashCommand::body), "body text paragraph plain normal");
}

TEST(SlashCommands, SearchTokensSplitAtAnyWhiteSpace)
{
    EXPECT_EQ(slashSearchTokens("  two   words "), (QStringList{"two", "words"}));
    EXPECT_EQ(slashSearchTokens("a\tb\nc"), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(slashSearchTokens("").isEmpty());
    EXPECT_TRUE(slashSearchTokens(" \t\n ").isEmpty());
}
