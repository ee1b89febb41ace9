#include "TevMac/Kit/MacTrailReporters.h"

#include <QEvent>

#include <algorithm>

namespace tev {

// ---- tab observer

std::optional<AnalyticsTab> MacPlannerTabObserver::shownTab(const Facts& f)
{
    const auto candidate = analyticsTabOfPlace(f.place);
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

void MacPlannerTabObserver::report(std::optional<AnalyticsTab> tab)
{
    m_tab = tab;
    m_trail.showTab(tab);
}

// ---- tab facts

TabFactsReporter::TabFactsReporter(QWidget* page, PlannerTrail& trail, AnalyticsTab tab, bool speaks)
    : QObject(page), m_trail(trail), m_tab(tab), m_speaks(speaks)
{
    page->installEventFilter(this);
    if (page->isVisible()) {
        m_shown = true;
        speak();
    }
}

TabFactsReporter::~TabFactsReporter()
{
    if (m_shown)
        release();
}

void TabFactsReporter::setFacts(const std::optional<TabFacts>& facts)
{
    if (facts == m_facts)
        return;
    m_facts = facts;
    if (m_shown)
        speak();
}

void TabFactsReporter::setSpeaks(bool speaks)
{
    if (speaks == m_speaks)
        return;
    m_speaks = speaks;
    if (speaks && m_shown)
        speak();
}

void TabFactsReporter::speak()
{
    if (!m_speaks)
        return;
    m_trail.owners[m_tab] = m_token;
    m_trail.setFacts(m_facts, m_tab);
}

void TabFactsReporter::release()
{
    // A page leaving after its successor spoke leaves the successor's facts alone.
    const auto it = m_trail.owners.find(m_tab);
    if (it == m_trail.owners.end() || it->second != m_token)
        return;
    m_trail.owners.erase(it);
    m_trail.setFacts(std::nullopt, m_tab);
}

bool TabFactsReporter::eventFilter(QObject*, QEvent* event)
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
    QWidget* view, PlannerTrail& trail, QString screen, bool opened, std::optional<QString> kind)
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
    const QUuid id = macSheetID(m_view);
    if (id.isNull())
        return std::nullopt;
    return id;
}

void MacAnalyticsScreenReporter::report()
{
    if (!m_isUp)
        return;
    if (!m_opened) {
        close();
        return;
    }
    m_trail.screens().opened(m_screen, m_token, sheet());
    if (m_reported)
        return;
    m_reported = true;
    m_trail.trackScreenViewed(m_screen, m_kind);
}

void MacAnalyticsScreenReporter::close()
{
    m_trail.screens().closed(m_token);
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
