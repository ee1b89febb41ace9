#include "TevMac/App/PlannerTrail.h"

#include "TevMac/App/AnalyticsCapture.h"

#include <algorithm>

namespace tev {

namespace {

const char* const plannerTrailTabNames[] = {"calendar", "habits", "goals", "notes", "journal"};

} // namespace

QString rawValue(AnalyticsTab tab)
{
    return QString::fromLatin1(plannerTrailTabNames[int(tab)]);
}

std::optional<AnalyticsTab> analyticsTabFromRawValue(const QString& text)
{
    for (int i = 0; i < 5; ++i)
        if (text == QLatin1String(plannerTrailTabNames[i]))
            return AnalyticsTab(i);
    return std::nullopt;
}

const std::vector<AnalyticsTab>& allAnalyticsTabs()
{
    static const std::vector<AnalyticsTab> tabs{AnalyticsTab::calendar, AnalyticsTab::habits, AnalyticsTab::goals,
                                                AnalyticsTab::notes, AnalyticsTab::journal};
    return tabs;
}

const QStringList& analyticsScreenNames()
{
    static const QStringList names{
        "new_todo", "edit_todo", "new_event", "edit_event", "move_day", "repeat_todo", "calendar_month",
        "calendar_timeline", "timeline_search", "calendar_permission", "new_habit", "edit_habit", "habit",
        "habit_month", "archived_habits", "start_over", "habit_writing", "old_habit", "new_goal", "edit_goal",
        "new_countdown", "edit_countdown", "goal", "countdown", "completed_goals", "past_countdowns",
        "completion_date", "habit_note", "goal_note", "countdown_note", "note", "new_note", "grocery_list",
        "archived_notes", "deleted_notes", "note_folder", "move_to_folder", "note_history", "journal_answer",
        "journal_month", "journal_rewind", "journal_search", "settings", "settings_paper_colors",
        "settings_widgets", "settings_apple_watch", "settings_siri", "settings_calendar",
        "settings_late_checkout", "settings_planner_lock", "settings_create_account", "settings_email",
        "settings_password", "settings_passkeys", "settings_recovery_key", "settings_account_security",
        "settings_your_data", "settings_sign_out", "settings_founder_letter", "settings_privacy",
        "settings_legal", "settings_feedback"};
    return names;
}

bool isAnalyticsScreenName(const QString& text)
{
    return analyticsScreenNames().contains(text);
}

void ScreenTrail::opened(const QString& screen, const Uuid& token)
{
    closed(token);
    m_entries.emplace_back(token, screen);
}

void ScreenTrail::closed(const Uuid& token)
{
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == token; });
}

PlannerTrail::PlannerTrail(UserDefaults& defaults, Facts facts) : m_defaults(defaults), m_facts(std::move(facts)) {}

QString PlannerTrail::arrivalKey(const Uuid& profileId)
{
    return QStringLiteral("TevAnalyticsPlannerArrived.") + profileId.uuidString().toUpper();
}

void PlannerTrail::showTab(std::optional<AnalyticsTab> tab)
{
    m_visibleTab = tab;
    forgetReported();
    tabShown();
}

void PlannerTrail::forgetReported()
{
    m_reportedView.reset();
    m_reportedEmptyState.reset();
}

void PlannerTrail::setFacts(const std::optional<TabFacts>& facts, AnalyticsTab tab)
{
    const auto stored = m_tabFacts.constFind(tab);
    const bool had = stored != m_tabFacts.constEnd();
    if ((!facts && !had) || (facts && had && *stored == *facts))
        return;
    if (facts)
        m_tabFacts.insert(tab, *facts);
    else
        m_tabFacts.remove(tab);
    if (m_visibleTab == tab)
        tabShown();
}

void PlannerTrail::tabShown()
{
    if (!m_visibleTab)
        return;
    const auto found = m_tabFacts.constFind(*m_visibleTab);
    if (found == m_tabFacts.constEnd())
        return;
    const TabFacts facts = *found;
    const QString tab = rawValue(*m_visibleTab);

    if (!(m_reportedView && m_reportedView->first == *m_visibleTab && m_reportedView->second == facts.view)) {
        reportPlannerFirstArrived();
        seedMadeKinds(m_defaults);
        m_reportedView = std::make_pair(*m_visibleTab, facts.view);
        m_reportedEmptyState.reset();
        trackTabViewed(tab, facts.view, facts.isEmpty);
    }

    if (facts.emptyState && facts.emptyState != m_reportedEmptyState) {
        m_reportedEmptyState = facts.emptyState;
        trackEmptyStateViewed(*facts.emptyState, tab, facts.view);
    } else if (!facts.emptyState && m_reportedEmptyState) {
        m_reportedEmptyState.reset();
    }

    for (const auto& name : {facts.card, facts.tip})
        if (name)
            reportTip(*name, QStringLiteral("tip_shown"), QStringLiteral("tip"), *name);
    if (facts.showsOldHabitsCard)
        reportTip(QStringLiteral("old_habits_card"), QStringLiteral("old_habits_card"), QStringLiteral("action"),
                  QStringLiteral("shown"));
}

void PlannerTrail::trackTipShown(const QString& name)
{
    reportTip(name, QStringLiteral("tip_shown"), QStringLiteral("tip"), name);
}

void PlannerTrail::reportTip(const QString& name, const QString& event, const QString& key, const QString& value)
{
    if (m_shownTips.contains(name))
        return;
    m_shownTips.insert(name);
    captureAnalyticsEvent(event, {{key, value}});
}

void PlannerTrail::reportPlannerFirstArrived()
{
    if (!m_facts.profile)
        return;
    const auto [id, hasEmail] = m_facts.profile();
    if (!id)
        return;
    const QString key = arrivalKey(*id);
    if (m_defaults.boolValue(key))
        return;
    m_defaults.set(key, true);
    trackPlannerFirstArrived(hasEmail, m_facts.calendarConnected && m_facts.calendarConnected());
}

} // namespace tev
