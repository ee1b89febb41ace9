#pragma once

#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/VdirCalendarStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/EventKitManager.h"

#include <QString>

#include <memory>

namespace tev::testsupport {

// The calendar manager over a folder store, wired as the program wires it (choosing a folder
// points the store at it), with access granted to the calendars under `root`.
inline std::unique_ptr<EventKitManager> folderCalendarManager(VdirCalendarStore& store, UserDefaults& defaults,
                                                              SleepClock& clock, const QString& root)
{
    EventKitManager::Dependencies deps;
    deps.store = &store;
    deps.defaults = &defaults;
    deps.clock = &clock;
    deps.configureStore = [&store](const QString& folder, CalendarAccess access) {
        store.setRoot(folder);
        store.setAccess(access);
    };
    auto manager = std::make_unique<EventKitManager>(deps);
    manager->grantAccess(root);
    return manager;
}

} // namespace tev::testsupport
