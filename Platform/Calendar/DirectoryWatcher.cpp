#include "Platform/Calendar/DirectoryWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace tev {

DirectoryWatcher::DirectoryWatcher(std::function<void(const QString&)> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange))
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

DirectoryWatcher::~DirectoryWatcher()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void DirectoryWatcher::watch(const QString& folder)
{
    if (m_fd < 0)
        return;
    std::lock_guard lock(m_mutex);
    if (m_watches.contains(folder))
        return;
    const int wd = inotify_add_watch(m_fd, folder.toLocal8Bit().constData(),
                                     IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                         | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB);
    if (wd < 0)
        return;
    m_folders.insert(wd, folder);
    m_watches.insert(folder, wd);
}

void DirectoryWatcher::forgetAll()
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it)
        inotify_rm_watch(m_fd, it.key());
    m_folders.clear();
    m_watches.clear();
}

void DirectoryWatcher::readEvents()
{
    alignas(inotify_event) char buffer[8192];
    QStringList changed;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        std::lock_guard lock(m_mutex);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const QString folder = m_folders.value(event->wd);
            if (event->mask & IN_IGNORED) {
                m_watches.remove(folder);
                m_folders.remove(event->wd);
            }
            if (!folder.isEmpty() && !changed.contains(folder))
                changed.push_back(folder);
        }
    }
    for (const QString& folder : changed)
        m_onChange(folder);
}

} // namespace tev
