#pragma once

// The application on a temporary store, as the root view's tests build it.

#include "Platform/Lifecycle/ClockChangeWatcher.h"
#include "Platform/Lifecycle/SystemEventSource.h"
#include "Platform/Telemetry/Analytics.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Day/MacTodayPane.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace tev::roottest {

struct RootAppFixture : ::testing::Test {
    QTemporaryDir folder;
    bool didStart = false;
    std::unique_ptr<TevMacApp> app;

    RootAppFixture() { start(folder.filePath(QStringLiteral("store"))); }
    ~RootAppFixture() override
    {
        app.reset();
        CrashReporter::shared().close();
        CrashReporter::shared().resetForTesting();
        Analytics::shared().resetForTesting();
    }
    void start(const QString& storeFolder)
    {
        app.reset();
        TevMacApp::Options options;
        options.services.store.storeFolder = storeFolder;
        options.systemEvents = std::make_unique<SystemEventSource>();
        options.clockWatcher = std::make_unique<ClockChangeWatcher>(
            ClockChangeWatcher::Options {folder.filePath(QStringLiteral("localtime")), false, false});
        options.underUnitTests = true;
        options.didStartServices = &didStart;
        app = std::make_unique<TevMacApp>(std::move(options));
        app->init();
    }
};

// The titles of the to-dos the Day page's list shows, top to bottom.
inline std::vector<QString> listedTodoTitles(MacTodayPane& pane)
{
    std::vector<QString> titles;
    for (const DayItem& item : pane.planModel().listedItems().plan)
        if (const Todo* todo = item.asTodo())
            titles.push_back(todo->title);
    return titles;
}

} // namespace tev::roottest
