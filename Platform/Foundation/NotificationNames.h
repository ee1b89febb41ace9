#pragma once

// Names of the notifications that several parts of the program post or observe.
namespace tev::NotificationNames {

inline constexpr char SyncEntitiesChanged[] = "SyncEntitiesChanged";
inline constexpr char SyncPullConcludedCleanly[] = "SyncPullConcludedCleanly";
inline constexpr char EventStatesChanged[] = "EventStatesChanged";
inline constexpr char HabitCompletionsChanged[] = "HabitCompletionsChanged";
inline constexpr char CalendarEventsChanged[] = "CalendarEventsChanged";
inline constexpr char ThemeChanged[] = "ThemeChanged";
inline constexpr char TevNetworkStatusDidChange[] = "TevNetworkStatusDidChange";
inline constexpr char TevFlushOpenEditors[] = "TevFlushOpenEditors";
inline constexpr char TevMacQuitStateChanged[] = "TevMacQuitStateChanged";
inline constexpr char UserSignedOut[] = "UserSignedOut";
inline constexpr char UserProfileUpdated[] = "UserProfileUpdated";
inline constexpr char TevDayPlanLayoutChanged[] = "TevDayPlanLayoutChanged";
// A window moved between the floating and the normal level; userInfo "floats" (bool).
inline constexpr char TevMacWindowFloatDidChange[] = "TevMacWindowFloatDidChange";
// A person turned the editors' spelling or grammar switch; editors load the switches again.
inline constexpr char TevMacProseTextCheckingDidChange[] = "TevMacProseTextCheckingDidChange";

} // namespace tev::NotificationNames
