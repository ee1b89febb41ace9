#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/GradientSpec.h"
#include "TevMac/Theme/PaperSpec.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

struct ParseCase {
    const char* text;
    AppTheme expected;
};

TEST(AppThemeIdentifier, ParsesByTheTable)
{
    const ParseCase cases[] = {
        { "paper:ivory", AppTheme::paper("ivory") },
        { "gradient:nebula", AppTheme::gradient("nebula") },
        { "default-light", AppTheme::light() },
        { "default-dark", AppTheme::dark() },
        { "adaptive", AppTheme::adaptive() },
        { "none", AppTheme::adaptive() },
        { "", AppTheme::adaptive() },
        { "paper:", AppTheme::adaptive() },
        { "paper:nothing", AppTheme::adaptive() },
        { "paper:ivory:x", AppTheme::adaptive() },
        { "paper::ivory", AppTheme::adaptive() },
        { "gradient:ivory", AppTheme::adaptive() },
        { "paper:nebula", AppTheme::adaptive() },
        { "Paper:ivory", AppTheme::adaptive() },
        { "paper:Ivory", AppTheme::adaptive() },
        { "Default-Light", AppTheme::adaptive() },
        { ":paper:ivory", AppTheme::paper("ivory") },
        { ":::gradient:reef", AppTheme::gradient("reef") },
        { ":::", AppTheme::adaptive() },
        { "paper", AppTheme::adaptive() },
        { " paper:ivory", AppTheme::adaptive() },
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(AppTheme::fromIdentifier(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(AppThemeIdentifier, WritesCanonicalText)
{
    EXPECT_EQ(AppTheme::paper("ivory").identifier(), "paper:ivory");
    EXPECT_EQ(AppTheme::gradient("aurora").identifier(), "gradient:aurora");
    EXPECT_EQ(AppTheme::adaptive().identifier(), "adaptive");
    EXPECT_EQ(AppTheme::light().identifier(), "default-light");
    EXPECT_EQ(AppTheme::dark().identifier(), "default-dark");
    // Made directly, an unknown id is still written as given.
    EXPECT_EQ(AppTheme::paper("nothing").identifier(), "paper:nothing");
    EXPECT_EQ(AppTheme::fromIdentifier("none").identifier(), "adaptive");
}

TEST(AppThemeIdentifier, EveryLibraryEntryRoundTrips)
{
    for (const PaperSpec& paper : PaperSpec::all()) {
        const AppTheme theme = AppTheme::paper(paper.id);
        EXPECT_EQ(AppTheme::fromIdentifier(theme.identifier()), theme) << paper.id.toStdString();
    }
    for (const GradientSpec& gradient : GradientSpec::all()) {
        const AppTheme theme = AppTheme::gradient(gradient.id);
        EXPECT_EQ(AppTheme::fromIdentifier(theme.identifier()), theme) << gradient.id.toStdString();
    }
}

TEST(AppThemeColorScheme, FollowsTheSurfaceMode)
{
    EXPECT_EQ(AppTheme::paper("ivory").colorScheme(), ColorScheme::light);
    EXPECT_EQ(AppTheme::paper("rose").colorScheme(), ColorScheme::light);
    EXPECT_EQ(AppTheme::paper("scarlet").colorScheme(), ColorScheme::dark);
    EXPECT_EQ(AppTheme::gradient("nebula").colorScheme(), ColorScheme::dark);
    EXPECT_EQ(AppTheme::gradient("dawn").colorScheme(), ColorScheme::light);
    EXPECT_EQ(AppTheme::paper("nothing").colorScheme(), ColorScheme::light);
    EXPECT_EQ(AppTheme::gradient("nothing").colorScheme(), ColorScheme::light);
    EXPECT_EQ(AppTheme::light().colorScheme(), ColorScheme::light);
    EXPECT_EQ(AppTheme::dark().colorScheme(), ColorScheme::dark);
    EXPECT_EQ(AppTheme::adaptive().colorScheme(), std::nullopt);
    EXPECT_EQ(AppTheme::adaptive().effectiveScheme(ColorScheme::dark), ColorScheme::dark);
    EXPECT_EQ(AppTheme::light().effectiveScheme(ColorScheme::dark), ColorScheme::light);
}

TEST(AppThemeDisplayName, UsesLibraryNamesAndFallbacks)
{
    EXPECT_EQ(AppTheme::paper("ivory").displayName(), "Ivory");
    EXPECT_EQ(AppTheme::gradient("aurora").displayName(), "Aurora");
    EXPECT_EQ(AppTheme::paper("nothing").displayName(), "Paper");
    EXPECT_EQ(AppTheme::gradient("nothing").displayName(), "Gradient");
    EXPECT_EQ(AppTheme::adaptive().displayName(), "Default");
    EXPECT_EQ(AppTheme::dark().displayName(), "Dark");
    EXPECT_EQ(AppTheme::light().displayName(), "Light");
}

TEST(AppThemeEquality, ComparesCaseAndExactId)
{
    EXPECT_EQ(AppTheme::paper("ivory"), AppTheme::paper("ivory"));
    EXPECT_NE(AppTheme::paper("ivory"), AppTheme::gradient("ivory"));
    EXPECT_NE(AppTheme::paper("ivory"), AppTheme::paper("Ivory"));
    EXPECT_NE(AppTheme::light(), AppTheme::adaptive());
    EXPECT_EQ(AppTheme(), AppTheme::adaptive());
}

} // namespace
