#pragma once

#include "Platform/Foundation/UserDefaults.h"

#include <QString>
#include <optional>

namespace tev {

// True when the process environment has "XCTestConfigurationFilePath" (any value).
// Read afresh on every call.
bool isRunningUnitTests();

// The same test, made once on first use and kept for the life of the process.
bool underUnitTestsAtLaunch();

// In a unit-test run: "<temp>/TevMacTests-defaults-<pid>", created (empty) on first use,
// after sweeping the folders of ended test processes, and removed at normal exit.
// Absent in a normal run.
std::optional<QString> testDefaultsRoot();

// The user-defaults store every part of the program reads and writes. In a unit-test run
// the suite "<testDefaultsRoot>/defaults"; otherwise (or when that suite cannot be
// created) the standard suite.
UserDefaults& appDefaults();

// In a unit-test run the suite "<testDefaultsRoot>/group", which stands in for the
// app-group suite; null in a normal run or when it cannot be created.
UserDefaults* testGroupDefaults();

// "tev.passwordStrengthBucket" of appDefaults: 4 when absent; the stored integer when it
// is 0 to 3; 4 for anything else.
inline constexpr char passwordStrengthBucketKey[] = "tev.passwordStrengthBucket";
int storedPasswordStrengthBucket();

// Removes "TevMacTests-defaults-<n>" folders of the temporary directory whose process has
// ended (n below 1, or no such process); returns how many were removed. Names whose rest
// is empty, not all digits, or does not fit a 32-bit integer are left alone.
int sweepStaleTestDefaults();
int sweepStaleTestDefaults(const QString& temporaryDirectory);

// The exit handler: removes both test suites' domains and the test folder.
void removeTestDefaultsAtExit();

} // namespace tev
