#pragma once

#include <functional>

namespace tev {
class TevMacApp;
}

namespace tev::TevMacEntry {

// The program: the single-instance guard (a second launch hands its request to the running
// copy and ends with status 0), then the application with its main window and main loop.
// `afterInit`, when set, runs once the application is set up and before its window shows
// (test builds drive it from there; the shipped program passes nothing).
int main(int argc, char** argv, const std::function<void(TevMacApp&)>& afterInit = {});

} // namespace tev::TevMacEntry
