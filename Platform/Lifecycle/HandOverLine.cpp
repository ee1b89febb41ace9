#include "Platform/Lifecycle/HandOverLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tev::HandOverLine {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Result send(const std::string& path, std::string_view message, int timeoutMs,
            const std::function<bool(pid_t pid, uid_t uid)>& mayHandTo)
{
    sockaddr_un address {};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return Result::noRunningCopy;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const Descriptor socket {::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return Result::noRunningCopy;
    // A listener that exists accepts a local connection at once (or refuses it).
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Result::noRunningCopy;
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return Result::skipped;
    if (!(mayHandTo ? mayHandTo(credentials.pid, credentials.uid) : ordinaryPeer(credentials.pid, credentials.uid)))
        return Result::skipped;
    std::string line(message.substr(0, maxLineLength - 1));
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t wrote = ::send(socket.fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return Result::handedOver; // the copy runs; it went away while we wrote
        sent += std::size_t(wrote);
    }
    // The answer only tells that the copy heard us; without one in time the copy still runs.
    pollfd answer {socket.fd, POLLIN, 0};
    while (::poll(&answer, 1, std::max(timeoutMs, 0)) < 0 && errno == EINTR) {
    }
    return Result::handedOver;
}

bool ordinaryPeer(pid_t pid, uid_t uid)
{
    return uid == ::getuid() && pid != ::getpid() && !isTestHostProcess(pid);
}

bool hasTestHostMarker(std::string_view environment)
{
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = std::min(environment.find('\0', at), environment.size());
        if (environment.substr(at, end - at).starts_with(testHostMarker))
            return true;
        at = end + 1;
    }
    return false;
}

bool isTestHostProcess(pid_t pid, const std::string& procRoot)
{
    if (pid <= 0)
        return false;
    const std::string path = procRoot + '/' + std::to_string(pid) + "/environ";
    const Descriptor file {::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return false;
    std::string environment;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        environment.append(chunk, std::size_t(got));
    }
    return hasTestHostMarker(environment);
}

std::optional<std::string> plainRequest(const std::vector<std::string_view>& arguments)
{
    if (arguments.empty())
        return std::string("reopen");
    if (arguments.size() == 2 && arguments[0] == "--action")
        for (const char* action : desktopActions)
            if (arguments[1] == action)
                return "action " + std::string(action);
    return std::nullopt;
}

std::string runtimeSocketPath(const char* runtimeFolder, std::string_view applicationId)
{
    struct stat st {};
    if (!runtimeFolder || !*runtimeFolder || ::stat(runtimeFolder, &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return std::string(runtimeFolder) + '/' + std::string(applicationId) + ".instance";
}

} // namespace tev::HandOverLine
