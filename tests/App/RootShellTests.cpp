// The shell: the rail docking by width, the notes list's widths, the page registry, the hidden
// rail's edge and peek; with grabs of the rail for a look.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacShell.h"
#include "TevMac/App/MacShellPages.h"
#include "TevMac/App/MacSidebarEdge.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "tests/App/RootTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace RootShellTests {
using namespace tev;

TEST(ShellColumns, NotesListWidth)
{
    struct Case {
        double stored;
        std::optional<double> columns;
        double width;
    };
    const QList<Case> cases {
        {120, std::nullopt, 250}, {900, std::nullopt, 400}, {NAN, std::nullopt, 290}, {INFINITY, std::nullopt, 290},
        {290, 600, 220},   // 600 − 460 = 140, raised to the floor
        {400, 1000, 400},  // room to spare
        {400, 800, 340},   // the detail keeps 460
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacShellColumns::notesListWidth(c.stored, c.columns), c.width) << c.stored;
    EXPECT_EQ(MacShellColumns::storedNotesListWidth(NAN), 290);
    EXPECT_EQ(MacShellColumns::storedNotesListWidth(100), 250);
    EXPECT_EQ(MacShellColumns::storedNotesListWidth(500), 400);
}

TEST(ShellColumns, HandleDirectionsAndDocking)
{
    using namespace MacShellColumns;
    EXPECT_EQ(handleDirections(220, 600), 0);
    EXPECT_EQ(handleDirections(400, 1000), int(leading));
    EXPECT_EQ(handleDirections(250, 1000), int(trailing));
    EXPECT_EQ(handleDirections(300, std::nullopt), int(leading | trailing));
    EXPECT_EQ(handleDirections(340, 800), int(leading)); // m = 340
    EXPECT_EQ(handleDirections(300, 800), int(leading | trailing));

    EXPECT_FALSE(sidebarShows(false, false, 829));
    EXPECT_TRUE(sidebarShows(false, false, 830));
    EXPECT_TRUE(sidebarShows(false, true, 500));   // icons only stays docked
    EXPECT_TRUE(sidebarShows(false, false, std::nullopt));
    EXPECT_FALSE(sidebarShows(true, false, 1200));
    EXPECT_TRUE(sidebarAutoHidden(false, 829));
    EXPECT_FALSE(sidebarAutoHidden(true, 829));
}

struct ShellFixture : roottest::RootAppFixture {
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(folder.filePath(QStringLiteral("d.json")));
    MacShellPages pages;
    QWidget window;

    ShellFixture()
    {
        model().mainWindowHoldsSheet = [] { return false; };
    }
    ~ShellFixture() override { delete shellWidget; }
    MacNavModel& model() { return app->services().navigation().model(); }
    MacWindowColumns& columns() { return app->services().navigation().columns(); }

    MacShell* shellWidget = nullptr;
    MacShell& shell(int width, int height = 640, MacRail::Hooks hooks = {})
    {
        shellWidget = new MacShell(app->services().coordinator(), model(), columns(), *defaults, pages, std::move(hooks), &window);
        window.resize(width, height);
        shellWidget->resize(width, height);
        window.show();
        shellWidget->show();
        QApplication::processEvents();
        return *shellWidget;
    }
    void grab(QWidget* widget, const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tev-root-grabs"));
        QDir().mkpath(dir);
        widget->grab().save(QDir(dir).filePath(name));
    }
};

TEST_F(ShellFixture, TheRailDocksFrom830AndMarksTheChosenPlace)
{
    int made = 0;
    pages.registerPage({MacPlace::calendarToday, MacPlace::calendarWeek}, [&](QWidget* parent) {
        ++made;
        auto* page = new QWidget(parent);
        page->setObjectName(QStringLiteral("calendarPage"));
        return page;
    });
    model().go(MacPlace::calendarWeek);
    MacShell& s = shell(830);
    ASSERT_TRUE(s.dockedRail()->isVisible());
    EXPECT_EQ(s.dockedRail()->width(), 220);
    EXPECT_TRUE(s.dockedRail()->row(MacRailItem::calendar)->isActive());
    EXPECT_FALSE(s.dockedRail()->row(MacRailItem::habits)->isActive());
    EXPECT_EQ(s.dockedRail()->foot()->accessibleName(), QStringLiteral("Your planner, Settings"));
    EXPECT_EQ(s.slotContent()->objectName(), QStringLiteral("calendarPage"));
    grab(&window, QStringLiteral("rail-full-week.png"));

    // Within the section the page stays; another section gets the quiet empty page.
    model().go(MacPlace::calendarToday);
    EXPECT_EQ(made, 1);
    model().go(MacPlace::habitsToday);
    EXPECT_EQ(s.slotContent()->objectName(), QStringLiteral("emptyPage"));

    columns().setSidebarIconsOnly(true);
    EXPECT_EQ(s.dockedRail()->width(), 78);
    grab(&window, QStringLiteral("rail-icons.png"));
    columns().setSidebarIconsOnly(false);

    window.resize(829, 640);
    s.resize(829, 640);
    EXPECT_FALSE(s.dockedRail()->isVisible());
    EXPECT_TRUE(s.sidebarAutoHidden());
    ASSERT_NE(s.edge(), nullptr);
}

TEST_F(ShellFixture, TheNotesColumnsKeepTheirWidths)
{
    defaults->set(QStringLiteral("macNotesListWidth"), 120.0);
    model().go(MacPlace::notes);
    MacShell& s = shell(1240);
    EXPECT_EQ(s.slot(), MacShellColumns::Slot::notesColumns);
    ASSERT_NE(s.dragHandle(), nullptr);
    EXPECT_EQ(s.notesListWidth(), 250);
    EXPECT_EQ(s.dragHandle()->directions(), int(MacShellColumns::trailing));

    // A drag to the right widens the list and stores it, clamped.
    const QPoint at = s.dragHandle()->rect().center();
    QTest::mousePress(s.dragHandle(), Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(60, 0)), s.dragHandle()->mapToGlobal(QPointF(at + QPoint(60, 0))),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(s.dragHandle(), &move);
    QTest::mouseRelease(s.dragHandle(), Qt::LeftButton, {}, at + QPoint(60, 0));
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("macNotesListWidth")), 310);
}

TEST_F(ShellFixture, TheHiddenRailPeeksAndLeaves)
{
    columns().setHidden(MacWindowColumns::Column::sidebar, true);
    MacShell& s = shell(1000);
    MacSidebarEdgeView* edge = s.edge();
    ASSERT_NE(edge, nullptr);
    edge->holdsKeyboard = [](const QWidget*) { return true; };
    edge->meetsScreenEdge = [](const QWidget*) { return true; };
    const auto at = [edge](double x) { return QPointF(edge->mapToGlobal(QPointF(x, 100))); };

    // Drift of 3 keeps the wait, 5 restarts it; stopping at 30 or 70 does nothing.
    edge->pointerMoved(at(100), 0.0);
    edge->pointerMoved(at(30), 1.0);
    EXPECT_FALSE(edge->restPending());
    edge->pointerMoved(at(10), 2.0);
    EXPECT_TRUE(edge->restPending());
    edge->pointerMoved(at(13), 2.01);
    EXPECT_TRUE(edge->restPending());
    edge->pointerMoved(at(18), 2.02); // 8 from the anchor at 10: a fresh wait
    EXPECT_TRUE(edge->restPending());
    edge->pointerMoved(at(70), 2.03);
    EXPECT_FALSE(edge->restPending());
    edge->pointerMoved(at(10), 3.0);
    edge->runRestCheck();
    EXPECT_TRUE(columns().isPeekingSidebar());
    ASSERT_NE(s.peekRail(), nullptr);
    EXPECT_EQ(s.edge(), nullptr);
    grab(&window, QStringLiteral("rail-peek.png"));

    // Escape ends it; the scrim ends it; a place change ends it.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(columns().isPeekingSidebar());
    s.peek();
    QTest::mouseClick(s.peekScrim(), Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_FALSE(columns().isPeekingSidebar());
    s.peek();
    model().go(MacPlace::journalToday);
    EXPECT_FALSE(columns().isPeekingSidebar());

    // A fast sweep to the left into the strip reveals at once; a slow glide waits.
    MacSidebarEdgeView* again = s.edge();
    ASSERT_NE(again, nullptr);
    again->holdsKeyboard = [](const QWidget*) { return true; };
    again->meetsScreenEdge = [](const QWidget*) { return true; };
    again->pointerMoved(at(300), 5.0);
    again->pointerMoved(at(40), 5.1); // 2600 points a second
    EXPECT_TRUE(columns().isPeekingSidebar());
}

TEST_F(ShellFixture, AWindowAwayFromTheScreenEdgeIgnoresTheResizeBorder)
{
    columns().setHidden(MacWindowColumns::Column::sidebar, true);
    MacShell& s = shell(1000);
    MacSidebarEdgeView* edge = s.edge();
    edge->holdsKeyboard = [](const QWidget*) { return true; };
    edge->meetsScreenEdge = [](const QWidget*) { return false; };
    edge->pointerMoved(QPointF(edge->mapToGlobal(QPointF(100, 100))), 0);
    edge->pointerMoved(QPointF(edge->mapToGlobal(QPointF(2, 100))), 1);
    EXPECT_FALSE(edge->restPending());
    // Not the key window: nothing is revealed.
    edge->holdsKeyboard = [](const QWidget*) { return false; };
    edge->pointerMoved(QPointF(edge->mapToGlobal(QPointF(10, 100))), 2);
    edge->runRestCheck();
    EXPECT_FALSE(columns().isPeekingSidebar());
}

TEST_F(ShellFixture, ThePeekLiesOnWindowPaperWithAShadowAndLands)
{
    columns().setHidden(MacWindowColumns::Column::sidebar, true);
    MacShell& s = shell(1000);
    s.peek();
    QApplication::processEvents();
    ASSERT_NE(s.peekRail(), nullptr);
    ASSERT_NE(s.peekPaper(), nullptr);
    EXPECT_EQ(s.peekPaper()->geometry(), s.peekRail()->geometry());
    EXPECT_EQ(s.peekRail()->width(), 220);
    // The shadow darkens the page just beside the panel and fades out further away.
    const QImage shot = s.grab().toImage();
    grab(&s, QStringLiteral("rail-peek-shadow.png"));
    const auto lightness = [&](int x) { return QColor(shot.pixel(x, 300)).lightness(); };
    EXPECT_LT(lightness(222), lightness(600));
    EXPECT_EQ(lightness(300), lightness(600));

    // The View menu docks the rail while it peeks: the panel stays, shadowless, until the wait ends.
    columns().setLandingSidebarPeek(true);
    columns().setHidden(MacWindowColumns::Column::sidebar, false);
    EXPECT_TRUE(s.dockedRail()->isVisible());
    EXPECT_FALSE(columns().isPeekingSidebar());
    EXPECT_NE(s.peekRail(), nullptr);
    EXPECT_EQ(s.peekScrim(), nullptr);
    ASSERT_TRUE(s.landingTimer().isActive());
    EXPECT_EQ(s.landingTimer().interval(), 270);
    s.landingTimer().start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !columns().isLandingSidebarPeek(); }));
    EXPECT_EQ(s.peekRail(), nullptr);
}

TEST_F(ShellFixture, PagesKeepAGutterBesideTheDockedRail)
{
    columns().setHidden(MacWindowColumns::Column::sidebar, false);
    columns().setSidebarIconsOnly(false);
    model().go(MacPlace::journalToday);
    MacShell& s = shell(1000);
    QApplication::processEvents();
    QWidget* page = s.slotContent();
    EXPECT_EQ(page->x(), 8);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PageLeadingGutter>(page), 8.0);
    columns().setHidden(MacWindowColumns::Column::sidebar, true);
    QApplication::processEvents();
    EXPECT_EQ(page->x(), 0);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PageLeadingGutter>(page), 0.0);
    columns().setHidden(MacWindowColumns::Column::sidebar, false);

    // The notes columns take their own inset, not the page gutter.
    model().go(MacPlace::notes);
    QApplication::processEvents();
    EXPECT_EQ(s.slotContent()->x(), 0);

    // Bursts fly over the slot; the day-complete shower covers the whole shell.
    ASSERT_NE(s.bursts(), nullptr);
    EXPECT_EQ(MacTileBurstLayer::enclosing(s.slotContent()), s.bursts());
    ASSERT_NE(s.dayCompleteLayer(), nullptr);
    EXPECT_EQ(s.dayCompleteLayer()->geometry(), s.rect());
}

TEST_F(ShellFixture, TheAwayMarkStandsOnlyWhileTheRailIsAway)
{
    columns().setHidden(MacWindowColumns::Column::sidebar, true);
    MacRail::Hooks hooks;
    hooks.makeAwayUpdateMark = [](QWidget* parent) {
        auto* mark = new QWidget(parent);
        mark->setGeometry(78, 3, 26, 26);
        mark->show();
        return mark;
    };
    MacShell& s = shell(1000, 640, hooks);
    ASSERT_NE(s.awayUpdateMark(), nullptr);
    EXPECT_EQ(s.awayUpdateMark()->geometry(), QRect(78, 3, 26, 26));
    s.peek();
    EXPECT_EQ(s.awayUpdateMark(), nullptr);
    s.endPeek();
    EXPECT_NE(s.awayUpdateMark(), nullptr);
    columns().setHidden(MacWindowColumns::Column::sidebar, false);
    EXPECT_EQ(s.awayUpdateMark(), nullptr);
}

} // namespace RootShellTests
