#pragma once

// The second launch's side of the hand-over in plain system calls, without Qt: the launcher
// (`TevMac`) uses it before any GUI library is loaded, and `SingleInstance::handOverDirect`
// wraps it for the program itself.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tev {

// The environment entry that marks a process run by the unit-test tool.
inline constexpr char testHostMarker[] = "XCTestConfigurationFilePath=";

} // namespace tev

namespace tev::HandOverLine {

enum class Result {
    noRunningCopy, // nobody listens (or a stale socket)
    skipped,       // the listener may not be handed to
    handedOver,    // the running copy took the line (or did not answer in time)
};

// The longest line the running copy reads, its newline included.
inline constexpr std::size_t maxLineLength = 8192;

// Connects to the listener at `path`, lets `mayHandTo` vet its process (pid, user; by default
// `ordinaryPeer`), sends `message` as one line (newlines become spaces, cut to fit
// `maxLineLength`) and waits up to `timeoutMs` for the answer.
Result send(const std::string& path, std::string_view message, int timeoutMs,
            const std::function<bool(pid_t pid, uid_t uid)>& mayHandTo = {});
// Another process of this user that is not run by the unit-test tool.
bool ordinaryPeer(pid_t pid, uid_t uid);

// True when `environment` (NUL-separated entries, as /proc/<pid>/environ holds them) has an
// entry whose name is the unit-test tool's marker: only at the start of an entry counts.
bool hasTestHostMarker(std::string_view environment);
// The same on a running process; one whose environment cannot be read counts as none.
bool isTestHostProcess(pid_t pid, const std::string& procRoot = "/proc");

// The desktop actions a launch may ask for ("--action newTodo" …), in the dock menu's order.
inline constexpr const char* desktopActions[] = {"newTodo", "newNote", "newJournalEntry", "quickEntry"};

// The line a launch with these arguments (without the program's name) hands over, when it can
// be told without the program: none → "reopen", "--action <desktop action>" → "action …".
// Anything else (a link, other words) is left to the program: nullopt.
std::optional<std::string> plainRequest(const std::vector<std::string_view>& arguments);

// "<runtime folder>/<id>.instance" when `runtimeFolder` names a folder; empty otherwise (the
// program works out its fallbacks).
std::string runtimeSocketPath(const char* runtimeFolder, std::string_view applicationId);

} // namespace tev::HandOverLine
