#include "TevMac/Kit/PlannerTrail.h"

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

std::optional<AnalyticsTab> analyticsTabOfPlace(const QString& place)
{
    if (!place.contains(QLatin1Char('.')))
        return std::nullopt;
    const QString section = place.section(QLatin1Char('.'), 0, 0);
    if (section == QLatin1String("countdowns"))
        return AnalyticsTab::goals;
    return analyticsTabFromRawValue(section);
}

bool isAnalyticsScreenName(const QString& text)
{
    return analyticsScreenNames().contains(text);
}

void ScreenTrail::opened(const QString& screen, const Uuid& token, const std::optional<QUuid>& sheet)
{
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == token; });
    m_entries.emplace_back(token, screen);
    if (sheet)
        m_sheetScreens[*sheet].insert(token);
}

void ScreenTrail::closed(const Uuid& token)
{
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == token; });
    for (auto& [sheet, tokens] : m_sheetScreens)
        tokens.erase(token);
}

void ScreenTrail::closeScreens(const QUuid& sheet)
{
    const auto found = m_sheetScreens.find(sheet);
    if (found == m_sheetScreens.end())
        return;
    const std::set<Uuid> tokens = std::move(found->second);
    m_sheetScreens.erase(found);
    for (const Uuid& token : tokens)
        closed(token);
}

void PlannerTrail::send(const QString& event, const QVariantMap& properties) const
{
    if (m_hooks.send)
        m_hooks.send(event, properties);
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

std::optional<TabFacts> PlannerTrail::facts(AnalyticsTab tab) const
{
    const auto found = m_tabFacts.constFind(tab);
    return found == m_tabFacts.constEnd() ? std::nullopt : std::optional(*found);
}

void PlannerTrail::setFacts(const std::optional<TabFacts>& facts, AnalyticsTab tab)
{
    if (facts == this->facts(tab))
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
    const std::optional<TabFacts> found = facts(*m_visibleTab);
    if (!found)
        return;
    const TabFacts& facts = *found;
    const QString tab = rawValue(*m_visibleTab);

    if (!(m_reportedView && m_reportedView->first == *m_visibleTab && m_reportedView->second == facts.view)) {
        if (m_hooks.viewWillReport)
            m_hooks.viewWillReport();
        m_reportedView = std::make_pair(*m_visibleTab, facts.view);
        m_reportedEmptyState.reset();
        send(QStringLiteral("tab_viewed"),
             {{QStringLiteral("tab"), tab}, {QStringLiteral("view"), facts.view}, {QStringLiteral("empty"), facts.isEmpty}});
    }

    if (facts.emptyState != m_reportedEmptyState) {
        m_reportedEmptyState = facts.emptyState;
        if (facts.emptyState)
            send(QStringLiteral("empty_state_viewed"), {{QStringLiteral("tab"), tab},
                                                        {QStringLiteral("view"), facts.view},
                                                        {QStringLiteral("state"), *facts.emptyState}});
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

void PlannerTrail::trackScreenViewed(const QString& screen, const std::optional<QString>& kind)
{
    QVariantMap properties{{QStringLiteral("screen"), screen}};
    if (kind)
        properties.insert(QStringLiteral("kind"), *kind);
    send(QStringLiteral("screen_viewed"), properties);
}

void PlannerTrail::reportTip(const QString& name, const QString& event, const QString& key, const QString& value)
{
    if (m_shownTips.contains(name))
        return;
    m_shownTips.insert(name);
    send(event, {{key, value}});
}

} // namespace tev
