#include "TevMac/Sync/SyncProgress.h"

namespace tev {

SyncProgress::SyncProgress(Clock clock, QObject* parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : Clock([] { return Date::now(); }))
{
}

void SyncProgress::begin()
{
    setActive(true);
    setProcessed(0);
    m_activity = 0;
    setTotal(std::nullopt);
    setLastAdvanceAt(m_clock());
}

void SyncProgress::advance(int by)
{
    if (by < 1)
        return;
    setProcessed(m_processed + by);
    setLastAdvanceAt(m_clock());
}

void SyncProgress::setTotal(std::optional<int> total)
{
    if (m_total == total)
        return;
    m_total = total;
    emit totalChanged();
}

void SyncProgress::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void SyncProgress::setProcessed(int processed)
{
    if (m_processed == processed)
        return;
    m_processed = processed;
    emit processedChanged();
}

void SyncProgress::setLastAdvanceAt(Date at)
{
    if (m_lastAdvanceAt == at)
        return;
    m_lastAdvanceAt = at;
    emit lastAdvanceAtChanged();
}

} // namespace tev
