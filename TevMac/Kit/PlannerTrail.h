#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tev {

// The main tabs as the analytics trail names them.
enum class AnalyticsTab { calendar, habits, goals, notes, journal };
QString rawValue(AnalyticsTab tab);
std::optional<AnalyticsTab> analyticsTabFromRawValue(const QString& text);
const std::vector<AnalyticsTab>& allAnalyticsTabs();
// The tab of a place's raw value ("calendar.week"); none on Settings and for unknown places.
std::optional<AnalyticsTab> analyticsTabOfPlace(const QString& place);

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

// The screens open now (sheets, pop-ups, settings pages), one entry per appearance, newest
// last. Screens shown inside a sheet are remembered with it, so a sheet dismissed from
// outside closes them too.
class ScreenTrail {
public:
    void opened(const QString& screen, const Uuid& token, const std::optional<QUuid>& sheet = std::nullopt);
    void closed(const Uuid& token);
    void closeScreens(const QUuid& sheet);
    bool holdsAny() const { return !m_entries.empty(); }
    const std::vector<std::pair<Uuid, QString>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<Uuid, QString>> m_entries;
    std::map<QUuid, std::set<Uuid>> m_sheetScreens;
};

// Which main tab is visible and what each shows, so each view is reported once rather than on
// every redraw ("tab_viewed", "empty_state_viewed", "tip_shown", "old_habits_card"), and the
// trail of open screens ("screen_viewed"). One per app, owned by the composition root, which
// wires the hooks to its analytics. Main thread only.
class PlannerTrail {
public:
    struct Hooks {
        // Where events go; none sends nothing.
        std::function<void(const QString& event, const QVariantMap& properties)> send;
        // Runs before each new view is reported (the once-per-planner arrival report).
        std::function<void()> viewWillReport;
    };
    PlannerTrail() = default;
    explicit PlannerTrail(Hooks hooks) : m_hooks(std::move(hooks)) {}
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The tab observer: `tab` none when no main tab is on screen.
    void showTab(std::optional<AnalyticsTab> tab);
    void setFacts(const std::optional<TabFacts>& facts, AnalyticsTab tab);
    std::optional<TabFacts> facts(AnalyticsTab tab) const;
    void tabShown();
    void trackTipShown(const QString& name);
    void trackScreenViewed(const QString& screen, const std::optional<QString>& kind);
    // A warm open with no screen open reports the visible tab again.
    void forgetReported();

    std::optional<AnalyticsTab> visibleTab() const { return m_visibleTab; }
    std::optional<std::pair<AnalyticsTab, QString>> reportedView() const { return m_reportedView; }
    std::optional<QString> reportedEmptyState() const { return m_reportedEmptyState; }

    ScreenTrail& screens() { return m_screens; }
    const ScreenTrail& screens() const { return m_screens; }

    // Which page's reporter last spoke for each tab.
    std::map<AnalyticsTab, Uuid> owners;

private:
    void send(const QString& event, const QVariantMap& properties) const;
    void reportTip(const QString& name, const QString& event, const QString& key, const QString& value);

    Hooks m_hooks;
    std::optional<AnalyticsTab> m_visibleTab;
    QHash<AnalyticsTab, TabFacts> m_tabFacts;
    std::optional<std::pair<AnalyticsTab, QString>> m_reportedView;
    std::optional<QString> m_reportedEmptyState;
    QSet<QString> m_shownTips;
    ScreenTrail m_screens;
};

} // namespace tev
