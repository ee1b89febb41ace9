#include "ThemeContactSheet.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Set TEV_THEME_CONTACT_SHEET to a .png path to keep the sheet for review.
TEST(ThemeContactSheet, RendersEveryTheme)
{
    const QImage sheet = tev::testing::renderThemeContactSheet();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(sheet.height(), 7 * 120);
    const QString path = qEnvironmentVariable("TEV_THEME_CONTACT_SHEET");
    if (!path.isEmpty()) {
        EXPECT_TRUE(sheet.save(path, "PNG"));
    }
}

} // namespace
