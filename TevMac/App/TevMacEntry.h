#pragma once

namespace tev::TevMacEntry {

// The program: the single-instance guard (a second launch hands its request to the running
// copy and ends with status 0), then the application with its main window and main loop.
int main(int argc, char** argv);

} // namespace tev::TevMacEntry
