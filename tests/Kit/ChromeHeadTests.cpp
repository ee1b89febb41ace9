#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace ChromeHeadTests {
using namespace tev;
namespace Rule = MacPageHeadControlsRule;
using Piece = Rule::Piece;

TEST(MacPageHeadControlsRule, GapsFollowThePieceBefore)
{
    EXPECT_EQ(Rule::placed(true, true, true, true),
        (std::vector<Rule::Placed>{{Piece::search, 0}, {Piece::tabs, 8}, {Piece::paging, 18}, {Piece::actions, 18}}));
    EXPECT_EQ(Rule::placed(false, true, false, true), (std::vector<Rule::Placed>{{Piece::tabs, 0}, {Piece::actions, 18}}));
    EXPECT_EQ(Rule::placed(true, false, false, true), (std::vector<Rule::Placed>{{Piece::search, 0}, {Piece::actions, 8}}));
    EXPECT_TRUE(Rule::placed(false, false, false, false).empty());
    EXPECT_EQ(Rule::actionOrder({true, false, true}), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Rule::actionOrder({true, false}), (std::vector<int>{1, 0}));
}

TEST(MacDayPagingControls, TooltipsFollowTheWordAndShortcuts)
{
    struct Case {
        MacPagingUnit unit;
        MacDayPagingControls::Options options;
        QString back, word, forward;
    };
    const std::vector<Case> cases{
        {MacPagingUnit::day, {true, std::nullopt, true, false}, "Previous day (Ctrl+Left)", "Back to today (Ctrl+T)", "Next day (Ctrl+Right)"},
        {MacPagingUnit::week, {false, std::nullopt, true, false}, "Previous week", "", "Next week"},
        {MacPagingUnit::day, {true, std::nullopt, false, false}, "Previous day", "Go to today’s month", "Next day"},
        {MacPagingUnit::month, {true, QString("Pick today"), true, false}, "Previous month (Ctrl+Left)", "Pick today",
            "Next month (Ctrl+Right)"},
    };
    for (const Case& c : cases) {
        MacPagingActions actions;
        actions.unit = c.unit;
        MacDayPagingControls controls(actions, c.options);
        EXPECT_EQ(controls.back()->toolTip(), c.back);
        EXPECT_EQ(controls.forward()->toolTip(), c.forward);
        EXPECT_EQ(controls.word() ? controls.word()->toolTip() : QString(), c.word);
        EXPECT_EQ(controls.back()->accessibleName(), MacPagingActions::previousHeaderLabel(c.unit));
    }
}

TEST(MacDayPagingControls, ClicksRunOneActionAndForwardCanBeOff)
{
    MacSteppedAnimationClock clock;
    std::vector<QString> log;
    MacPagingActions actions;
    actions.previousDay = [&] { log.push_back("back"); };
    actions.nextDay = [&] { log.push_back("next"); };
    actions.goToToday = [&] { log.push_back("today"); };
    actions.canGoForward = false;
    actions.isOnToday = true;
    MacDayPagingControls controls(actions, {});
    controls.show();
    EXPECT_EQ(controls.sizeHint().height(), 32);
    QTest::mouseClick(controls.back(), Qt::LeftButton);
    QTest::mouseClick(controls.word(), Qt::LeftButton);
    QTest::mouseClick(controls.forward(), Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<QString>{"back", "today"}));
    EXPECT_TRUE(controls.back()->isEnabled());
    EXPECT_FALSE(controls.forward()->isEnabled());

    // Under the pointer the enabled chevron washes; the disabled one stays as it is.
    for (MacChevronButton* chevron : {controls.back(), controls.forward()}) {
        const QPointF centre = QRectF(chevron->rect()).center();
        QHoverEvent enter(QEvent::HoverEnter, centre, centre, QPointF(-1, -1));
        QApplication::sendEvent(chevron, &enter);
    }
    clock.advanceBy(300);
    EXPECT_NEAR(controls.back()->washOpacity(), 0.2, 1e-9);
    EXPECT_EQ(controls.forward()->washOpacity(), 0);
}

TEST(MacPageHeadButtons, SearchClosesAnOpenPaletteAndActionsCarryTheirRole)
{
    int opened = 0;
    bool open = true;
    MacPageHeadHooks hooks;
    hooks.closePaletteIfOpen = [&] { return std::exchange(open, false); };
    hooks.revealWindowThenOpenPalette = [&] { ++opened; };
    std::unique_ptr<MacSearchButton> search(macPageHeadSearch(hooks));
    search->click();
    EXPECT_EQ(opened, 0);
    search->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(search->toolTip(), "Search (Ctrl+K)");

    std::unique_ptr<QWidget> noHelp(macPageAction("Go", QString(), MacButtonRole::secondary, true, [] {}));
    EXPECT_TRUE(noHelp->toolTip().isEmpty());
    const QList<QWidget*> creators = macCalendarCreators(hooks);
    EXPECT_FALSE(macPageActionIsPrimary(creators[0]));
    EXPECT_TRUE(macPageActionIsPrimary(creators[1]));
    EXPECT_EQ(creators[0]->toolTip(), "New to-do (Ctrl+N)");
    qDeleteAll(creators);
}

TEST(MacPageTabs, CalendarRowIsTheViewRadioGroupWithChordTooltips)
{
    QString place = "calendar.week";
    MacPageTabsNav nav;
    nav.place = [&] { return place; };
    nav.go = [&](const QString& p) { place = p; };
    nav.isPlace = [](const QString& p) { return p.startsWith("calendar."); };
    MacPageTabs tabs(MacTabSection::calendar, nav);
    ASSERT_EQ(tabs.group()->count(), 4);
    EXPECT_EQ(tabs.group()->selection().toString(), "calendar.week");
    EXPECT_EQ(tabs.group()->word(0)->toolTip(), "Day (⌥⌘1)");
    EXPECT_EQ(tabs.group()->word(3)->toolTip(), "Timeline (⌥⌘4)");
    EXPECT_EQ(tabs.group()->accessibleName(), "View");
    tabs.choose("nowhere");
    EXPECT_EQ(place, "calendar.week");
    tabs.choose("calendar.month");
    EXPECT_EQ(tabs.group()->selection().toString(), "calendar.month");
    place = "calendar.today"; // moved elsewhere (a menu chord): the row follows
    tabs.refresh();
    EXPECT_EQ(tabs.group()->selection().toString(), "calendar.today");

    MacPageTabs notes(MacTabSection::notes, nav, MacPageTabDrop{[](const QString& p) { return p != "notes.active"; },
                                                     [](const QString&, const QMimeData*) { return true; }});
    EXPECT_EQ(notes.group()->word(2)->toolTip(), "Deleted (⌥⌘3)");
    // Entering Deleted before leaving Archived keeps the mark on Deleted.
    notes.setTargeted("notes.archived", true);
    notes.setTargeted("notes.deleted", true);
    notes.setTargeted("notes.archived", false);
    EXPECT_EQ(notes.dropTargetPlace(), "notes.deleted");
    EXPECT_FALSE(notes.group()->word(0)->acceptDrops());
}

TEST(MacPageDateLineButton, PickClosesThePopoverBeforeOnPick)
{
    QWidget host;
    bool openAtPick = true;
    std::optional<QDate> picked;
    MacPageDateLineButton* button = nullptr;
    MacPageDateLine line{QDate(2026, 12, 17), std::nullopt, std::nullopt, std::nullopt, [&](QDate d) {
                             openAtPick = button->showingDatePopover();
                             picked = d;
                         }};
    std::function<void(QDate)> pick;
    button = new MacPageDateLineButton("Thursday, 17 December", line, [&](const MacPageDateLine& l, auto p) {
        pick = p;
        return new QLabel(l.selected.toString(Qt::ISODate));
    }, &host);
    host.show();
    EXPECT_EQ(button->toolTip(), "Change the day");
    button->click();
    ASSERT_TRUE(button->showingDatePopover());
    pick(QDate(2026, 12, 20));
    EXPECT_FALSE(openAtPick);
    EXPECT_EQ(picked, QDate(2026, 12, 20));
    EXPECT_EQ(button->font(), TevFontMemo::system(14, TevFontMemo::Weight::regular));
}

MacPageHeader::Config headConfig(bool search, bool tabs)
{
    MacPageHeader::Config c;
    c.title = "Thursday";
    c.line = "17 December 2026";
    c.lineNote = "3 to-dos left";
    c.showsSearch = search;
    if (tabs)
        c.tabs = MacTabSection::calendar;
    c.tabsNav.place = [] { return QString("calendar.today"); };
    c.paging = [] { return QList<QWidget*>{new MacDayPagingControls({}, {})}; };
    c.actions = [] { return macCalendarCreators({}); };
    return c;
}

TEST(MacPageHeader, OffersArrangementsByWhatItHolds)
{
    struct Case {
        bool search, tabs, note;
        std::vector<int> offered;
    };
    const std::vector<Case> cases{
        {true, true, true, {1, 2, 3, 4, 5, 6, 7}},
        {false, false, true, {1, 2, 4, 5}},
        {false, false, false, {1, 4, 5}},
        {true, false, false, {1, 4, 5, 7}},
    };
    for (const Case& k : cases) {
        MacPageHeader::Config c = headConfig(k.search, k.tabs);
        if (!k.note)
            c.lineNote = QString(); // empty is absent
        MacPageHeader head(c);
        EXPECT_EQ(head.offered(), k.offered);
    }
}

TEST(MacPageHeader, ArrangementFollowsTheWidth)
{
    QWidget page;
    auto* head = new MacPageHeader(headConfig(true, true), &page);
    page.show();
    std::vector<int> seen;
    for (int width : {1400, 700, 520, 200}) {
        head->setGeometry(0, 0, width, head->sizeHint().height());
        seen.push_back(head->arrangement());
        head->setGeometry(0, 0, width, head->sizeHint().height());
        if (width == 1400 || width == 520)
            head->grab().save(QDir::temp().filePath(QString("tev-chrome-head-%1.png").arg(width)));
    }
    EXPECT_EQ(seen.front(), 1);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen[2], 1);
    EXPECT_EQ(seen.back(), 7); // none fits: the last offered
    // The bottom padding is 26 points whatever shows.
    EXPECT_EQ(head->sizeHint().height(), head->shownArrangement()->sizeHint().height() + 30 + 26);
}

// The showing arrangements of a head and the page headings that reach assistive technology.
struct HeadShowing {
    int arrangements = 0;
    QStringList headings;
};

HeadShowing headShowing(const MacPageHeader& head)
{
    HeadShowing showing;
    for (QWidget* child : head.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&head))
            ++showing.arrangements;
    for (QWidget* w : head.findChildren<QWidget*>())
        if (w->isVisibleTo(&head) && macAccessible(w).role == QAccessible::Heading)
            showing.headings.append(w->accessibleName());
    return showing;
}

TEST(MacPageHeader, ReconfiguredInPlaceWithOneArrangementShowingAtEveryWidth)
{
    QWidget page;
    auto* head = new MacPageHeader(headConfig(true, true), &page);
    page.show();
    const std::vector<QWidget*> built = [&] {
        std::vector<QWidget*> all;
        for (QWidget* child : head->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            all.push_back(child);
        return all;
    }();
    int day = 17;
    // Paging and resizing in turn, wide to narrow and back: the pieces stay, the words follow,
    // and exactly one arrangement (one heading) shows each time.
    for (int width : {1400, 700, 520, 200, 520, 1400}) {
        MacPageHeader::Config next = headConfig(true, true);
        next.title = day % 2 ? "Thursday" : "Friday";
        next.line = QString("%1 December 2026").arg(day++);
        head->reconfigure(next);
        head->setGeometry(0, 0, width, head->sizeHint().height());
        SCOPED_TRACE(width);
        const HeadShowing showing = headShowing(*head);
        EXPECT_EQ(showing.arrangements, 1);
        EXPECT_EQ(showing.headings, QStringList{next.title});
        std::vector<QWidget*> now;
        for (QWidget* child : head->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            now.push_back(child);
        EXPECT_EQ(now, built);
    }
    // New words are measured anew: a title too long for one row at this width moves the head
    // to a narrower arrangement, and a short one brings the row back.
    head->setGeometry(0, 0, 1400, head->sizeHint().height());
    ASSERT_EQ(head->arrangement(), 1);
    MacPageHeader::Config longer = headConfig(true, true);
    longer.title = QString(40, QChar('W'));
    head->reconfigure(longer);
    EXPECT_GT(head->arrangement(), 1);
    EXPECT_EQ(headShowing(*head).arrangements, 1);
    head->reconfigure(headConfig(true, true));
    EXPECT_EQ(head->arrangement(), 1);
}

TEST(MacPageHeader, WhatItHoldsChangingBuildsItAgainWithNothingLeftShowing)
{
    QWidget page;
    MacPageHeader::Config plain = headConfig(false, false);
    plain.lineNote = std::nullopt;
    auto* head = new MacPageHeader(plain, &page);
    page.show();
    head->setGeometry(0, 0, 1400, head->sizeHint().height());
    EXPECT_EQ(head->offered(), (std::vector<int>{1, 4, 5}));
    head->reconfigure(headConfig(false, false)); // a note appears
    head->setGeometry(0, 0, 1400, head->sizeHint().height());
    EXPECT_EQ(head->offered(), (std::vector<int>{1, 2, 4, 5}));
    // The old arrangements are out of sight at once, before they are deleted.
    EXPECT_EQ(headShowing(*head).arrangements, 1);
    EXPECT_EQ(headShowing(*head).headings, QStringList{"Thursday"});
}

} // namespace ChromeHeadTests
