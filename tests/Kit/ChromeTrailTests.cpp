#include "TevMac/Kit/MacTrailReporters.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace ChromeTrailTests {
using namespace tev;

TabFacts tabFacts(QString view, bool empty, std::optional<QString> emptyState = std::nullopt)
{
    TabFacts f;
    f.view = std::move(view);
    f.isEmpty = empty;
    f.emptyState = std::move(emptyState);
    return f;
}

struct TrailRig {
    PlannerTrail trail;
    QStringList events;
    TrailRig()
    {
        trail.setHooks({[this](const QString& e, const QVariantMap& p) {
                            events << e + (p.contains("view") ? ":" + p.value("view").toString() : QString())
                                    + (p.contains("kind") ? ":" + p.value("kind").toString() : QString());
                        },
                        [this] { events << "view_will_report"; }});
    }
};

TEST(MacPlannerTabObserver, OnlyAReallyVisibleTabIsReported)
{
    using F = MacPlannerTabObserver::Facts;
    struct Case {
        F facts;
        std::optional<AnalyticsTab> tab;
    };
    const std::vector<Case> cases{
        {{"calendar.week"}, AnalyticsTab::calendar},
        {{"countdowns.past"}, AnalyticsTab::goals},
        {{"settings"}, std::nullopt},
        {{"calendar.week", true}, std::nullopt},
        {{"calendar.week", false, true}, std::nullopt},
        {{"calendar.week", false, false, false}, std::nullopt},
        {{"calendar.week", false, false, true, true}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacPlannerTabObserver::shownTab(c.facts), c.tab) << c.facts.place.toStdString();

    TrailRig rig;
    MacPlannerTabObserver observer(rig.trail);
    rig.trail.setFacts(tabFacts("day", false), AnalyticsTab::calendar);
    rig.trail.setFacts(tabFacts("today", true, QString("no_habits")), AnalyticsTab::habits);
    observer.update({"calendar.today", true}); // locked section
    EXPECT_TRUE(rig.events.isEmpty());
    observer.update({"calendar.today"});
    observer.update({"calendar.today"}); // no change, nothing sent
    rig.trail.setFacts(tabFacts("day", false), AnalyticsTab::calendar); // unchanged facts
    rig.trail.setFacts(tabFacts("week", false), AnalyticsTab::calendar);
    observer.update({"habits.today"});
    observer.update({"calendar.week"}); // back again: reported again
    EXPECT_EQ(rig.events, (QStringList{"view_will_report", "tab_viewed:day", "view_will_report", "tab_viewed:week",
                              "view_will_report", "tab_viewed:today", "empty_state_viewed:today", "view_will_report",
                              "tab_viewed:week"}));
}

TEST(PlannerTrail, TipsAndCardsOncePerRun)
{
    TrailRig rig;
    rig.trail.showTab(AnalyticsTab::habits);
    TabFacts f{"today", false, std::nullopt, QString("tip_a"), QString("card_b"), true};
    rig.trail.setFacts(f, AnalyticsTab::habits);
    f.view = "archived";
    rig.trail.setFacts(f, AnalyticsTab::habits);
    EXPECT_EQ(rig.events, (QStringList{"view_will_report", "tab_viewed:today", "tip_shown", "tip_shown",
                              "old_habits_card", "view_will_report", "tab_viewed:archived"}));
}

TEST(TabFactsReporter, TheLastSpeakerOwnsTheTab)
{
    TrailRig rig;
    QWidget first, second;
    first.show();
    auto* a = new TabFactsReporter(&first, rig.trail, AnalyticsTab::notes);
    a->setFacts(tabFacts("notes", false));
    second.show();
    auto* b = new TabFactsReporter(&second, rig.trail, AnalyticsTab::notes);
    b->setFacts(tabFacts("archived", true));
    first.hide(); // not the owner: the facts stay
    EXPECT_EQ(rig.trail.facts(AnalyticsTab::notes)->view, "archived");
    second.hide();
    EXPECT_FALSE(rig.trail.facts(AnalyticsTab::notes));

    auto* quiet = new TabFactsReporter(&first, rig.trail, AnalyticsTab::goals, false);
    first.show();
    quiet->setFacts(tabFacts("active", false));
    EXPECT_FALSE(rig.trail.facts(AnalyticsTab::goals));
    quiet->setSpeaks(true);
    EXPECT_EQ(rig.trail.facts(AnalyticsTab::goals)->view, "active");
}

TEST(MacAnalyticsScreenReporter, OncePerOpeningAndClosedWithItsSheet)
{
    TrailRig rig;
    QWidget sheet;
    const QUuid sheetId = QUuid::createUuid();
    sheet.setProperty(MacAnalyticsScreenReporter::sheetIdProperty, sheetId);
    auto* view = new QWidget(&sheet);
    auto* nested = new QWidget(view);
    auto* reporter = new MacAnalyticsScreenReporter(view, rig.trail, "new_todo", false);
    new MacAnalyticsScreenReporter(nested, rig.trail, "history");
    sheet.show();
    EXPECT_EQ(rig.events, QStringList{"screen_viewed"}); // only the opened one
    EXPECT_EQ(rig.trail.screens().entries().size(), 1u);
    reporter->set("new_todo", true, std::nullopt);
    view->hide();
    view->show(); // back without a change: in the trail again, not sent again
    reporter->set("new_todo", true, QString("repeat"));
    EXPECT_EQ(rig.events, (QStringList{"screen_viewed", "screen_viewed", "screen_viewed:repeat"}));
    EXPECT_EQ(rig.trail.screens().entries().size(), 2u);
    rig.trail.screens().closeScreens(sheetId);
    EXPECT_FALSE(rig.trail.screens().holdsAny());
}

} // namespace ChromeTrailTests
