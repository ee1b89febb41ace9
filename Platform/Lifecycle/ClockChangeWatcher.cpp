#include "Platform/Lifecycle/ClockChangeWatcher.h"

#include "Platform/Foundation/TimeZone.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tev {

ClockChangeWatcher::ClockChangeWatcher(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    if (m_options.watchClock) {
        m_timerFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_timerFd >= 0) {
            armClockTimer();
            m_clockNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
            connect(m_clockNotifier, &QSocketNotifier::activated, this, &ClockChangeWatcher::clockTimerFired);
        }
    }

    m_localtime = localtimeIdentity();
    m_watcher = new QFileSystemWatcher(this);
    const QFileInfo info(m_options.localtimePath);
    // The file is usually replaced (a new symbolic link), which only its folder reports.
    m_watcher->addPath(info.absolutePath());
    if (info.exists())
        m_watcher->addPath(info.absoluteFilePath());
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ClockChangeWatcher::localtimeMayHaveChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ClockChangeWatcher::localtimeMayHaveChanged);

    if (m_options.watchMidnight) {
        m_midnight = new QTimer(this);
        m_midnight->setSingleShot(true);
        m_midnight->setTimerType(Qt::CoarseTimer);
        connect(m_midnight, &QTimer::timeout, this, [this] {
            emit dayDidChange();
            armMidnight();
        });
        armMidnight();
    }
}

ClockChangeWatcher::~ClockChangeWatcher()
{
    if (m_timerFd >= 0)
        ::close(m_timerFd);
}

void ClockChangeWatcher::armClockTimer()
{
    // A far-away absolute expiry that never fires; setting the clock cancels it.
    itimerspec farAway {};
    farAway.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    ::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farAway, nullptr);
}

void ClockChangeWatcher::clockTimerFired()
{
    quint64 expirations = 0;
    const ssize_t got = ::read(m_timerFd, &expirations, sizeof expirations);
    const bool wasSet = got < 0 && errno == ECANCELED;
    armClockTimer();
    if (!wasSet)
        return;
    if (m_midnight)
        armMidnight();
    emit clockDidChange();
}

QByteArray ClockChangeWatcher::localtimeIdentity() const
{
    const QFileInfo info(m_options.localtimePath);
    if (!info.exists())
        return {};
    QFile file(info.absoluteFilePath());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(info.symLinkTarget().toUtf8());
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

void ClockChangeWatcher::localtimeMayHaveChanged()
{
    const QFileInfo info(m_options.localtimePath);
    if (info.exists() && !m_watcher->files().contains(info.absoluteFilePath()))
        m_watcher->addPath(info.absoluteFilePath());
    const QByteArray now = localtimeIdentity();
    if (now == m_localtime)
        return;
    m_localtime = now;
    ::tzset();
    TimeZone::resetSystemTimeZone();
    if (m_midnight)
        armMidnight();
    emit timeZoneDidChange();
}

void ClockChangeWatcher::armMidnight()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    const qint64 ms = std::max<qint64>(1000, now.msecsTo(next));
    m_midnight->start(int(std::min<qint64>(ms, 24LL * 3600 * 1000 + 3600 * 1000)));
}

} // namespace tev
