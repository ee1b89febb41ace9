#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/CelebrationConfettiOverlay.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

class SleepClock;


// Times the confetti shown when the open day's last item is completed: a shower falls 0.6 s
// after begin() unless a later begin() came first, and stops 4.2 s later unless a later shower
// took over. Owned by the composition root; shared() answers its instance.
class MacDayCompleteShower final : public QObject {
    Q_OBJECT
public:
    explicit MacDayCompleteShower(SleepClock* clock = nullptr, QObject* parent = nullptr);

    static MacDayCompleteShower* shared();
    static void setShared(MacDayCompleteShower* shower);

    std::optional<int> falling() const { return m_falling; }
    int showers() const { return m_showers; }
    void begin();

signals:
    void fallingChanged(std::optional<int> falling);

private:
    QCoro::Task<> run(int number);
    void setFalling(std::optional<int> falling);

    SleepClock* m_clock;
    std::optional<int> m_falling;
    int m_showers = 0;
};

// Lays the confetti over its parent while the shower falls; clicks pass through.
class MacDayCompleteShowerLayer final : public QWidget {
    Q_OBJECT
public:
    MacDayCompleteShowerLayer(MacDayCompleteShower& shower, QWidget* parent);
    void setReduceMotion(bool on);
    CelebrationConfettiOverlay* overlay() const { return m_overlay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(std::optional<int> falling);

    QPointer<CelebrationConfettiOverlay> m_overlay;
    bool m_reduceMotion = false;
};

// What deciding "this completion finishes the open day" reads of a day plan.
struct MacDayCompletionFacts {
    struct Item {
        QString key;
        bool isAllDayEvent = false;
        bool isCompleted = false;
    };
    bool celebratesFinishedDay = false;
    Date modelDay;
    std::vector<Item> rows; // list order
};

// Called just before an item is completed on `day`. When that completes the open day (two
// countable rows at least, all-day events not counted), records "day_completed" and begins a
// shower. Once past the day checks, the key joins `completedSinceRead`.
void celebrateIfDayComplete(const MacDayCompletionFacts& facts, const QString& completedKey, Date day,
                            QSet<QString>& completedSinceRead, MacDayCompleteShower& shower);

} // namespace tev
