#include "TevMac/App/AppSession.h"

#include "Platform/Foundation/Clock.h"

#include "TevMac/App/AnalyticsCapture.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <cmath>

namespace tev {

namespace {

constexpr char appSessionOpenCountKey[] = "TevAnalyticsOpenCount";

QCoro::Task<> appSessionDelayedSend(std::weak_ptr<AppSession*> self, SleepClock& clock, CancellationToken token)
{
    auto awaited15 = clock.sleep(std::chrono::milliseconds(500), token);
    const bool slept = co_await std::move(awaited15);
    const auto alive = self.lock();
    if (!slept || token.isCancelled() || !alive)
        co_return;
    (*alive)->trackAppOpened();
}

} // namespace

QString AppSession::rawValue(Launch launch)
{
    return launch == Launch::cold ? QStringLiteral("cold") : QStringLiteral("warm");
}

AppSession::AppSession(UserDefaults& defaults, ScreenTrail& screens, PlannerTrail& trail, WidgetQuery widgets,
                       SleepClock& clock)
    : m_defaults(defaults), m_screens(screens), m_trail(trail), m_widgets(std::move(widgets)), m_clock(clock),
      m_self(std::make_shared<AppSession*>(this))
{
}

AppSession::~AppSession()
{
    if (m_pendingSend)
        m_pendingSend->cancel();
}

void AppSession::recordOpen(Launch launch)
{
    trackAppOpened();
    const qint64 number = m_defaults.integer(QString::fromLatin1(appSessionOpenCountKey)) + 1;
    m_defaults.set(QString::fromLatin1(appSessionOpenCountKey), number);
    const Date now = Clock::current().now();
    m_pendingOpen = PendingOpen{launch, now, number, daysSinceInstall(now, installDate())};

    if (m_widgets)
        if (const auto placed = m_widgets())
            m_placedWidgets = placedWidgetNames(*placed);

    if (launch == Launch::warm && !m_screens.holdsAny()) {
        m_trail.forgetReported();
        m_trail.tabShown();
    }

    CancellationToken token;
    m_pendingSend = token;
    appSessionDelayedSend(m_self, m_clock, token);
}

void AppSession::trackAppOpened()
{
    if (m_pendingSend) {
        m_pendingSend->cancel();
        m_pendingSend.reset();
    }
    if (!m_pendingOpen)
        return;
    const PendingOpen open = *std::exchange(m_pendingOpen, std::nullopt);
    QVariantMap properties{{QStringLiteral("launch"), rawValue(open.launch)},
                           {QStringLiteral("via"), QStringLiteral("icon")},
                           {QStringLiteral("open_number"), open.openNumber}};
    if (open.daysSinceInstall)
        properties.insert(QStringLiteral("days_since_install"), *open.daysSinceInstall);
    if (m_placedWidgets) {
        properties.insert(QStringLiteral("widgets"), *m_placedWidgets);
        properties.insert(QStringLiteral("widget_count"), qint64(m_placedWidgets->size()));
    }
    captureAnalyticsEvent(QStringLiteral("app_opened"), properties, open.at);
}

std::optional<Date> AppSession::installDate() const
{
    const QString folder = m_installFolder.value_or(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(folder);
    if (!info.exists())
        return std::nullopt;
    const QDateTime born = info.birthTime();
    if (!born.isValid())
        return std::nullopt;
    return Date::fromQDateTime(born);
}

std::optional<qint64> AppSession::daysSinceInstall(Date now, const std::optional<Date>& installDate)
{
    if (!installDate)
        return std::nullopt;
    const double days = std::trunc((now.secondsSince2001() - installDate->secondsSince2001()) / 86400.0);
    return std::max<qint64>(0, qint64(days));
}

QStringList AppSession::placedWidgetNames(const std::vector<PlacedWidget>& widgets)
{
    static const QHash<QString, QString> kinds{
        {QStringLiteral("MacTodayWidget"), QStringLiteral("today_widget")},
        {QStringLiteral("MacCalendarWidget"), QStringLiteral("events_widget")},
        {QStringLiteral("MacHabitsWidget"), QStringLiteral("habits_widget")},
        {QStringLiteral("MacCountdownWidget"), QStringLiteral("countdown_widget")},
        {QStringLiteral("MacGoalsWidget"), QStringLiteral("goals_widget")},
        {QStringLiteral("MacNotesWidget"), QStringLiteral("notes_widget")},
        {QStringLiteral("MacJournalWidget"), QStringLiteral("journal_widget")},
    };
    QStringList names;
    for (const PlacedWidget& widget : widgets) {
        const auto kind = kinds.constFind(widget.kind);
        if (kind == kinds.constEnd())
            continue;
        QString family;
        switch (widget.family) {
        case PlacedWidget::Family::small: family = QStringLiteral("small"); break;
        case PlacedWidget::Family::medium: family = QStringLiteral("medium"); break;
        case PlacedWidget::Family::large: family = QStringLiteral("large"); break;
        case PlacedWidget::Family::extraLarge: family = QStringLiteral("extra_large"); break;
        case PlacedWidget::Family::other: family = QStringLiteral("other"); break;
        }
        names << *kind + QLatin1Char(':') + family;
    }
    names.sort();
    return names;
}

} // namespace tev
