#include "MacPlannerTrail.h"

#include <QEvent>

#include <algorithm>

namespace tev {

QString macAnalyticsTabName(MacAnalyticsTab tab)
{
    switch (tab) {
    case MacAnalyticsTab::calendar: return QStringLiteral("calendar");
    case MacAnalyticsTab::habits: return QStringLiteral("habits");
    case MacAnalyticsTab::goals: return QStringLiteral("goals");
    case MacAnalyticsTab::notes: return QStringLiteral("notes");
    case MacAnalyticsTab::journal: return QStringLiteral("journal");
    }
    return {};
}

std::optional<MacAnalyticsTab> macAnalyticsTabOfPlace(const QString& place)
{
    const QString section = place.section(QLatin1Char('.'), 0, 0);
    if (!place.contains(QLatin1Char('.')))
        return std::nullopt;
    if (section == QLatin1String("calendar"))
        return MacAnalyticsTab::calendar;
    if (section == QLatin1String("habits"))
        return MacAnalyticsTab::habits;
    if (section == QLatin1String("goals") || section == QLatin1String("countdowns"))
        return MacAnalyticsTab::goals;
    if (section == QLatin1String("notes"))
        return MacAnalyticsTab::notes;
    if (section == QLatin1String("journal"))
        return MacAnalyticsTab::journal;
    return std::nullopt;
}

// ---- trail

void MacPlannerTrail::setFacts(const std::optional<MacTabFacts>& facts, MacAnalyticsTab tab)
{
    if (facts == this->facts(tab))
        return;
    if (facts)
        m_facts[tab] = *facts;
    else
        m_facts.erase(tab);
    if (visibleTab == tab)
        tabShown();
}

std::optional<MacTabFacts> MacPlannerTrail::facts(MacAnalyticsTab tab) const
{
    const auto it = m_facts.find(tab);
    return it == m_facts.end() ? std::nullopt : std::optional(it->second);
}

void MacPlannerTrail::tabShown()
{
    if (!visibleTab)
        return;
    const auto f = facts(*visibleTab);
    if (!f)
        return;
    const QString tab = macAnalyticsTabName(*visibleTab);
    const std::pair<MacAnalyticsTab, QString> pair{*visibleTab, f->view};
    if (reportedView != pair) {
        if (!m_arrived) {
            m_arrived = true;
            firstArrival();
        }
        reportedView = pair;
        reportedEmptyState.reset();
        send(QStringLiteral("tab_viewed"), {{"tab", tab}, {"view", f->view}, {"empty", f->isEmpty}});
    }
    if (f->emptyState != reportedEmptyState) {
        reportedEmptyState = f->emptyState;
        if (f->emptyState)
            send(QStringLiteral("empty_state_viewed"), {{"tab", tab}, {"view", f->view}, {"state", *f->emptyState}});
    }
    for (const std::optional<QString>& name : {f->card, f->tip})
        if (name && m_shownTips.insert(*name).second)
            send(QStringLiteral("tip_shown"), {{"tip", *name}});
    if (f->showsOldHabitsCard && m_shownTips.insert(QStringLiteral("old_habits_card")).second)
        send(QStringLiteral("old_habits_card"), {{"action", QStringLiteral("shown")}});
}

void MacPlannerTrail::screenOpened(const QString& name, const QUuid& token)
{
    screenClosed(token);
    m_screens.emplace_back(token, name);
}

void MacPlannerTrail::screenClosed(const QUuid& token)
{
    std::erase_if(m_screens, [&](const auto& e) { return e.first == token; });
}

void MacPlannerTrail::trackScreenViewed(const QString& name, const std::optional<QString>& kind)
{
    QVariantMap properties{{"screen", name}};
    if (kind)
        properties.insert(QStringLiteral("kind"), *kind);
    send(QStringLiteral("screen_viewed"), properties);
}

void MacPlannerTrail::closeScreens(const QUuid& sheet)
{
    const auto it = sheetScreens.find(sheet);
    if (it == sheetScreens.end())
        return;
    const std::set<QUuid> tokens = std::move(it->second);
    sheetScreens.erase(it);
    for (const QUuid& t : tokens)
        screenClosed(t);
}

// ---- tab observer

std::optional<MacAnalyticsTab> MacPlannerTabObserver::shownTab(const Facts& f)
{
    const auto candidate = macAnalyticsTabOfPlace(f.place);
    if (!candidate || f.sectionLocked || f.loadingPostAuthContent || !f.shellIsUp || f.appLocked)
        return std::nullopt;
    return candidate;
}

void MacPlannerTabObserver::update(const Facts& facts)
{
    const auto tab = shownTab(facts);
    if (!m_first && tab == m_tab)
        return;
    m_first = false;
    report(tab);
}

void MacPlannerTabObserver::disappear()
{
    m_first = true;
    report(std::nullopt);
}

void MacPlannerTabObserver::report(std::optional<MacAnalyticsTab> tab)
{
    m_tab = tab;
    m_trail.visibleTab = tab;
    m_trail.reportedView.reset();
    m_trail.reportedEmptyState.reset();
    m_trail.tabShown();
}

// ---- tab facts

MacTabFactsReporter::MacTabFactsReporter(QWidget* page, MacPlannerTrail& trail, MacAnalyticsTab tab, bool speaks)
    : QObject(page), m_trail(trail), m_tab(tab), m_speaks(speaks)
{
    page->installEventFilter(this);
    if (page->isVisible()) {
        m_shown = true;
        speak();
    }
}

MacTabFactsReporter::~MacTabFactsReporter()
{
    if (m_shown)
        release();
}

void MacTabFactsReporter::setFacts(const std::optional<MacTabFacts>& facts)
{
    if (facts == m_facts)
        return;
    m_facts = facts;
    if (m_shown)
        speak();
}

void MacTabFactsReporter::setSpeaks(bool speaks)
{
    if (speaks == m_speaks)
        return;
    m_speaks = speaks;
    if (speaks && m_shown)
        speak();
}

void MacTabFactsReporter::speak()
{
    if (!m_speaks)
        return;
    m_trail.owners[m_tab] = m_token;
    m_trail.setFacts(m_facts, m_tab);
}

void MacTabFactsReporter::release()
{
    // A page leaving after its successor spoke leaves the successor's facts alone.
    const auto it = m_trail.owners.find(m_tab);
    if (it == m_trail.owners.end() || it->second != m_token)
        return;
    m_trail.owners.erase(it);
    m_trail.setFacts(std::nullopt, m_tab);
}

bool MacTabFactsReporter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        speak();
    } else if (event->type() == QEvent::Hide && m_shown) {
        m_shown = false;
        release();
    }
    return false;
}

// ---- screens

MacAnalyticsScreenReporter::MacAnalyticsScreenReporter(
    QWidget* view, MacPlannerTrail& trail, QString screen, bool opened, std::optional<QString> kind)
    : QObject(view), m_view(view), m_trail(trail), m_screen(std::move(screen)), m_opened(opened), m_kind(std::move(kind))
{
    view->installEventFilter(this);
    if (view->isVisible()) {
        m_isUp = true;
        report();
    }
}

MacAnalyticsScreenReporter::~MacAnalyticsScreenReporter()
{
    if (m_isUp)
        close();
}

void MacAnalyticsScreenReporter::set(QString screen, bool opened, std::optional<QString> kind)
{
    if (screen == m_screen && opened == m_opened && kind == m_kind)
        return;
    m_screen = std::move(screen);
    m_opened = opened;
    m_kind = std::move(kind);
    m_reported = false;
    report();
}

std::optional<QUuid> MacAnalyticsScreenReporter::sheet() const
{
    for (const QWidget* w = m_view; w; w = w->parentWidget()) {
        const QVariant id = w->property(sheetIdProperty);
        if (id.isValid() && !id.value<QUuid>().isNull())
            return id.value<QUuid>();
    }
    return std::nullopt;
}

void MacAnalyticsScreenReporter::report()
{
    if (!m_isUp)
        return;
    if (!m_opened) {
        close();
        return;
    }
    m_trail.screenOpened(m_screen, m_token);
    if (const auto s = sheet())
        m_trail.sheetScreens[*s].insert(m_token);
    if (m_reported)
        return;
    m_reported = true;
    m_trail.trackScreenViewed(m_screen, m_kind);
}

void MacAnalyticsScreenReporter::close()
{
    m_trail.screenClosed(m_token);
    if (const auto s = sheet()) {
        const auto it = m_trail.sheetScreens.find(*s);
        if (it != m_trail.sheetScreens.end())
            it->second.erase(m_token);
    }
}

bool MacAnalyticsScreenReporter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show && !m_isUp) {
        m_isUp = true;
        report();
    } else if (event->type() == QEvent::Hide && m_isUp) {
        m_isUp = false;
        close();
    }
    return false;
}

} // namespace tev
