#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

// Every test process counts as a unit-test run: defaults, the store and telemetry
// keep away from the person's real data.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("XCTestConfigurationFilePath"))
        qputenv("XCTestConfigurationFilePath", QDir::temp().filePath("tev-tests.xctestconfiguration").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
