#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace tev {

// Hears the machine's wall clock being set (a timerfd armed with cancel-on-set), the time
// zone being changed (a watch on /etc/localtime and the folder holding it) and the local day
// turning over at midnight. On a zone change the process's cached system zone is dropped
// before the signal goes out, so handlers already read the new zone.
class ClockChangeWatcher : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString localtimePath = QStringLiteral("/etc/localtime");
        bool watchClock = true; // the timerfd
        bool watchMidnight = true;
    };

    explicit ClockChangeWatcher(QObject* parent = nullptr) : ClockChangeWatcher(Options(), parent) {}
    explicit ClockChangeWatcher(Options options, QObject* parent = nullptr);
    ~ClockChangeWatcher() override;

signals:
    void clockDidChange();
    void timeZoneDidChange();
    void dayDidChange();

private:
    void armClockTimer();
    void clockTimerFired();
    void localtimeMayHaveChanged();
    void armMidnight();
    QByteArray localtimeIdentity() const;

    Options m_options;
    int m_timerFd = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_midnight = nullptr;
    QByteArray m_localtime;
};

} // namespace tev
