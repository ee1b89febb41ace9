#pragma once

#include "Platform/Foundation/Uuid.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tev {

// The main tabs as the analytics trail names them.
enum class AnalyticsTab { calendar, habits, goals, notes, journal };
QString rawValue(AnalyticsTab tab);
std::optional<AnalyticsTab> analyticsTabFromRawValue(const QString& text);
const std::vector<AnalyticsTab>& allAnalyticsTabs();

// The screens the screen reporter can report; the raw value is the analytics name.
// Only the names cross this boundary: a text outside the list makes no screen.
bool isAnalyticsScreenName(const QString& text);
const QStringList& analyticsScreenNames();

// What one tab shows now, as published by its page.
struct TabFacts {
    QString view;
    bool isEmpty = false;
    std::optional<QString> emptyState;
    std::optional<QString> tip;
    std::optional<QString> card;
    bool showsOldHabitsCard = false;
    bool operator==(const TabFacts&) const = default;
};

// The screens open now (sheets, pop-ups, settings pages), one entry per appearance.
class ScreenTrail {
public:
    void opened(const QString& screen, const Uuid& token);
    void closed(const Uuid& token);
    bool holdsAny() const { return !m_entries.empty(); }
    const std::vector<std::pair<Uuid, QString>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<Uuid, QString>> m_entries;
};

// Which main tab is visible and what each shows, so each view is reported once rather than on
// every redraw. Main thread only; owned by the coordinator.
class PlannerTrail {
public:
    struct Facts {
        // The profile's id, when it has one, and whether it has an e-mail.
        std::function<std::pair<std::optional<Uuid>, bool>()> profile;
        std::function<bool()> calendarConnected;
    };
    PlannerTrail(UserDefaults& defaults, Facts facts);

    // The tab observer: `tab` none when no main tab is on screen.
    void showTab(std::optional<AnalyticsTab> tab);
    void setFacts(const std::optional<TabFacts>& facts, AnalyticsTab tab);
    void tabShown();
    void trackTipShown(const QString& name);
    // A warm open with no screen open reports the visible tab again.
    void forgetReported();

    std::optional<AnalyticsTab> visibleTab() const { return m_visibleTab; }
    std::optional<std::pair<AnalyticsTab, QString>> reportedView() const { return m_reportedView; }
    std::optional<QString> reportedEmptyState() const { return m_reportedEmptyState; }

    static QString arrivalKey(const Uuid& profileId);

private:
    void reportPlannerFirstArrived();
    void reportTip(const QString& name, const QString& event, const QString& key, const QString& value);

    UserDefaults& m_defaults;
    Facts m_facts;
    std::optional<AnalyticsTab> m_visibleTab;
    QHash<AnalyticsTab, TabFacts> m_tabFacts;
    std::optional<std::pair<AnalyticsTab, QString>> m_reportedView;
    std::optional<QString> m_reportedEmptyState;
    QSet<QString> m_shownTips;
};

} // namespace tev
