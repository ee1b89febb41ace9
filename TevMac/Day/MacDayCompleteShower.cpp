#include "TevMac/Day/MacDayCompleteShower.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevMac/Kit/CelebrationConfettiOverlay.h"
#include "TevMac/Models/Confetti.h"
#include "TevMac/Models/DayComplete.h"
#include "TevMac/Store/LateCheckoutHour.h"

#include <QEvent>

namespace tev {

namespace {
QPointer<MacDayCompleteShower>& showerSlot()
{
    static QPointer<MacDayCompleteShower> slot;
    return slot;
}

Date showerOpenDay(const Calendar& calendar)
{
    const Date now = Clock::current().now();
    const Date today = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < cachedLateCheckoutHour())
        return calendar.date(CalendarComponent::day, -1, today).value_or(today);
    return today;
}
} // namespace

MacDayCompleteShower::MacDayCompleteShower(SleepClock* clock, QObject* parent) : QObject(parent), m_clock(clock) {}

MacDayCompleteShower* MacDayCompleteShower::shared()
{
    MacDayCompleteShower* shower = showerSlot().data();
    Q_ASSERT_X(shower, "MacDayCompleteShower::shared", "the composition root sets the shower");
    return shower;
}

void MacDayCompleteShower::setShared(MacDayCompleteShower* shower)
{
    showerSlot() = shower;
}

void MacDayCompleteShower::setFalling(std::optional<int> falling)
{
    if (m_falling == falling)
        return;
    m_falling = falling;
    emit fallingChanged(falling);
}

void MacDayCompleteShower::begin()
{
    const int n = ++m_showers;
    run(n);
}

QCoro::Task<> MacDayCompleteShower::run(int number)
{
    QPointer<MacDayCompleteShower> self(this);
    SleepClock& clock = m_clock ? *m_clock : defaultSleepClock();
    co_await tev::sleep(std::chrono::milliseconds(600), clock);
    if (!self || m_showers != number)
        co_return;
    setFalling(number);
    co_await tev::sleep(std::chrono::milliseconds(4200), clock);
    if (self && m_falling == number)
        setFalling(std::nullopt);
}

MacDayCompleteShowerLayer::MacDayCompleteShowerLayer(MacDayCompleteShower& shower, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    connect(&shower, &MacDayCompleteShower::fallingChanged, this, &MacDayCompleteShowerLayer::follow);
    follow(shower.falling());
}

void MacDayCompleteShowerLayer::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    if (m_overlay)
        m_overlay->setReduceMotion(on);
}

bool MacDayCompleteShowerLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MacDayCompleteShowerLayer::follow(std::optional<int> falling)
{
    // A new number replaces the overlay, so each shower starts afresh.
    delete m_overlay;
    if (!falling) {
        hide();
        return;
    }
    auto* overlay = new CelebrationConfettiOverlay(standardConfettiColors(), 1.0, 0.6, this);
    overlay->setReduceMotion(m_reduceMotion);
    overlay->setGeometry(rect());
    overlay->setAccessibleName(QString());
    m_overlay = overlay;
    show();
    raise();
    overlay->show();
}

void celebrateIfDayComplete(const MacDayCompletionFacts& facts, const QString& completedKey, Date day,
                            QSet<QString>& completedSinceRead, MacDayCompleteShower& shower)
{
    if (!facts.celebratesFinishedDay)
        return;
    const Calendar calendar = Calendar::current();
    if (!calendar.isDate(day, facts.modelDay, CalendarComponent::day))
        return;
    std::vector<DayComplete::Row> rows;
    for (const auto& item : facts.rows) {
        if (item.isAllDayEvent)
            continue;
        rows.push_back({item.key, item.isCompleted || completedSinceRead.contains(item.key)});
    }
    const bool isOpenDay = calendar.isDate(day, showerOpenDay(calendar), CalendarComponent::day);
    if (DayComplete::finishesDay(completedKey, rows, isOpenDay)) {
        Analytics::shared().capture(QStringLiteral("day_completed"), {{QStringLiteral("items"), int(rows.size())}});
        shower.begin();
    }
    completedSinceRead.insert(completedKey);
}

} // namespace tev
