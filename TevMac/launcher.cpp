// What a person starts. Loading the program's GUI libraries and binding their symbols costs a
// launch its first tenth of a second or more, so a launch whose request is plain (none, or a
// desktop action) first hands it to a running copy over the instance socket and ends at once.
// Every other launch becomes the program (`TevMacProgram`, beside this file) in this same
// process, with the same arguments; the program makes the full check itself (links, the
// fallback socket folders, the store's lock).

#include "Platform/Lifecycle/HandOverLine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

std::string launcherFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string exe(path, std::size_t(length));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool onReadOnlyMount(const std::string& path)
{
    struct statvfs info {};
    return ::statvfs(path.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// A copy started from a read-only place (a mounted image) offers to move itself first, and
// unit tests never hand over: both are the program's to handle.
bool mayHandOverHere(const std::string& folder)
{
    if (std::getenv("XCTestConfigurationFilePath"))
        return false;
    const std::size_t slash = folder.rfind('/');
    const std::string parent = slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
    return !onReadOnlyMount(folder) && !onReadOnlyMount(parent);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tev;
    const std::string folder = launcherFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "Tev cannot find where it is installed: %s\n", std::strerror(errno));
        return 127;
    }
    if (mayHandOverHere(folder)) {
        const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
        if (const std::optional<std::string> request = HandOverLine::plainRequest(arguments)) {
            const std::string socket = HandOverLine::runtimeSocketPath(std::getenv("XDG_RUNTIME_DIR"), TEV_LAUNCHER_BUNDLE_IDENTIFIER);
            if (HandOverLine::send(socket, *request, 5000) == HandOverLine::Result::handedOver)
                return 0;
        }
    }
    const std::string program = folder + "/" TEV_LAUNCHER_PROGRAM;
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "Tev cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}
