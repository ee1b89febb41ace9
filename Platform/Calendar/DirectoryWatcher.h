#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace tev {

// Tells, on the thread that made it, which watched folder saw a change: a file in it written,
// created, removed or renamed, or the folder itself removed. Folders may be added from any
// thread. Built on inotify; a folder that cannot be watched is simply not reported.
class DirectoryWatcher final : public QObject {
    Q_OBJECT
public:
    explicit DirectoryWatcher(std::function<void(const QString& folder)> onChange, QObject* parent = nullptr);
    ~DirectoryWatcher() override;

    bool isWatching() const { return m_fd >= 0; }
    void watch(const QString& folder);
    void forgetAll();

private:
    void readEvents();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(const QString&)> m_onChange;
    std::mutex m_mutex;
    QHash<int, QString> m_folders;
    QHash<QString, int> m_watches;
};

} // namespace tev
