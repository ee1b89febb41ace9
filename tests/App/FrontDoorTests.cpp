#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/FrontDoor.h"

#include <gtest/gtest.h>

namespace frontDoorTests {

using namespace tev;

// The preview key decides when it names a door exactly; else a test run comes in through the
// page and any other run through the tour.
TEST(FrontDoor, ThePreviewKeyElseTheKindOfRun)
{
    const QString key = QStringLiteral("TevFrontDoorPreview");
    struct Case {
        const char* name;
        QVariant preview;
        FrontDoor underTests;
        FrontDoor otherwise;
    };
    const Case cases[] = {
        {"absent", QVariant(), FrontDoor::page, FrontDoor::tour},
        {"tour", QStringLiteral("tour"), FrontDoor::tour, FrontDoor::tour},
        {"page", QStringLiteral("page"), FrontDoor::page, FrontDoor::page},
        {"another case", QStringLiteral("Page"), FrontDoor::page, FrontDoor::tour},
        {"not text", 1, FrontDoor::page, FrontDoor::tour},
    };
    const QByteArray marker = qgetenv("XCTestConfigurationFilePath");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.preview.isValid())
            appDefaults().set(key, c.preview);
        else
            appDefaults().removeObject(key);
        EXPECT_EQ(currentFrontDoor(), c.underTests);
        qunsetenv("XCTestConfigurationFilePath");
        EXPECT_EQ(currentFrontDoor(), c.otherwise);
        qputenv("XCTestConfigurationFilePath", marker);
    }
    appDefaults().removeObject(key);
    EXPECT_EQ(rawValue(FrontDoor::tour), QStringLiteral("tour"));
}

} // namespace frontDoorTests
