#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "tests/Store/StoreTestSupport.h"

#include <QObject>
#include <gtest/gtest.h>

namespace tev::repotest {

// A store with the clock pinned and the zone fixed at UTC+2 (no daylight saving), counting saves.
struct RepositoryTest : ::testing::Test {
    storetest::StoreFixture store;
    TimeZone zone = TimeZone::fromSecondsFromGMT(7200);
    ScopedTimeZoneOverride zoneOverride{zone};
    TestClock clock{Calendar(TimeZone::fromSecondsFromGMT(7200), Locale::posix()).date(2026, 3, 10, 15, 30).value()};
    ScopedClockOverride clockOverride{clock};
    Calendar calendar{zone, Locale::posix()};
    int saves = 0;

    RepositoryTest()
    {
        QObject::connect(&store.context(), &StoreContext::didSave, [this](const StoreChangeSet&) { ++saves; });
    }
    Date at(int y, int m, int d, int h = 0, int min = 0, int s = 0) { return calendar.date(y, m, d, h, min, s).value(); }
};

} // namespace tev::repotest
