#pragma once

#include "Platform/Foundation/Date.h"

#include <QObject>

#include <functional>

#include <optional>

namespace tev {

// The running pull's progress: whether one runs, how many rows it has dealt with, how many
// the server announced and when it last moved. Signals fire only on change; `activity`
// ticks per finished download and is sampled, never signalled.
class SyncProgress : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(int processed READ processed NOTIFY processedChanged)
    Q_PROPERTY(int total READ totalOrZero NOTIFY totalChanged)
public:
    using Clock = std::function<Date()>;
    explicit SyncProgress(Clock clock = {}, QObject* parent = nullptr);

    bool isActive() const { return m_isActive; }
    int processed() const { return m_processed; }
    std::optional<int> total() const { return m_total; }
    int totalOrZero() const { return m_total.value_or(0); }
    int activity() const { return m_activity; }
    Date lastAdvanceAt() const { return m_lastAdvanceAt; }

    void begin();
    void advance(int by);
    void setTotal(std::optional<int> total);
    void tick() { ++m_activity; }
    void end() { setActive(false); }

signals:
    void isActiveChanged();
    void processedChanged();
    void totalChanged();
    void lastAdvanceAtChanged();

private:
    void setActive(bool active);
    void setProcessed(int processed);
    void setLastAdvanceAt(Date at);

    Clock m_clock;
    bool m_isActive = false;
    int m_processed = 0;
    std::optional<int> m_total;
    int m_activity = 0;
    Date m_lastAdvanceAt = Date::distantPast();
};

} // namespace tev
