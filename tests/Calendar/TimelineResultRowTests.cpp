#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Calendar/MacTimelineResultRow.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "support/SearchMatchTint.h"
#include "support/ThemePaper.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace TimelineResultRowTests {
using namespace tev;
using tev::testsupport::colourDistance;
using tev::testsupport::expectSearchMatchTintRule;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

MacTimelineSearchResult hit(const QString& title, std::optional<QString> time = std::nullopt)
{
    MacTimelineSearchResult r;
    r.id = time ? QStringLiteral("event-x@0") : QStringLiteral("todo-A");
    r.kind = time ? MacTimelineSearchResult::Kind::event() : MacTimelineSearchResult::Kind::ofTodo(Uuid::create());
    r.title = title;
    r.time = std::move(time);
    return r;
}

class TimelineResultRow : public ::testing::Test {
protected:
    TestClock clock{*Calendar::current().date(2025, 3, 5, 10, 0)};
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    int shown = 0;
    int gone = 0;

    std::unique_ptr<MacTimelineResultRow> row(const MacTimelineSearchResult& result, const QString& query = {})
    {
        auto made = std::make_unique<MacTimelineResultRow>(result, QStringLiteral("Today"), query);
        made->onShow = [this] { ++shown; };
        made->onGo = [this] { ++gone; };
        made->resize(320, made->heightForWidth(320));
        return made;
    }
    static void send(QWidget* w, QEvent::Type type, ulong at, Qt::KeyboardModifiers mods = {})
    {
        const QPointF inside(20, 10);
        QMouseEvent event(type, inside, w->mapToGlobal(inside), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        event.setTimestamp(at);
        QApplication::sendEvent(w, &event);
    }
};

TEST_F(TimelineResultRow, SpeaksAsOneButtonWithDayAndTime)
{
    struct Case {
        MacTimelineSearchResult result;
        const char* value;
    };
    const Case cases[] = {
        {hit(QStringLiteral("CAFE beans")), "Today"},
        {hit(QStringLiteral("Café meeting"), QStringLiteral("9:30am")), "Today, 9:30am"},
        {hit(QStringLiteral("Holiday"), QStringLiteral("All day")), "Today, All day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto r = row(c.result);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(r.get());
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->text(QAccessible::Name), c.result.title);
        EXPECT_EQ(face->text(QAccessible::Value), QString::fromUtf8(c.value));
        EXPECT_FALSE(face->state().selected);
        r->setChosen(true);
        EXPECT_TRUE(face->state().selected);
        ASSERT_TRUE(face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(gone, 3) << "pressing goes";
    EXPECT_EQ(shown, 0);
}

TEST_F(TimelineResultRow, ClicksShowOnReleaseGoOnTheSecondAndIgnoreTheThird)
{
    auto r = row(hit(QStringLiteral("Buy coffee")));
    send(r.get(), QEvent::MouseButtonPress, 1000);
    EXPECT_EQ(shown, 0) << "nothing on the press";
    send(r.get(), QEvent::MouseButtonRelease, 1010);
    EXPECT_EQ(shown, 1);
    // The second press of a double click goes; its release adds nothing.
    send(r.get(), QEvent::MouseButtonDblClick, 1100);
    send(r.get(), QEvent::MouseButtonRelease, 1110);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(shown, 1);
    // A third click soon after runs nothing.
    send(r.get(), QEvent::MouseButtonPress, 1200);
    send(r.get(), QEvent::MouseButtonRelease, 1210);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(gone, 1);
    // Later, a click is a click again; a Meta-click (the other platform's Control) is none.
    send(r.get(), QEvent::MouseButtonPress, 9000);
    send(r.get(), QEvent::MouseButtonRelease, 9010);
    EXPECT_EQ(shown, 2);
    send(r.get(), QEvent::MouseButtonPress, 20000, Qt::MetaModifier);
    send(r.get(), QEvent::MouseButtonRelease, 20010, Qt::MetaModifier);
    EXPECT_EQ(shown, 2);
    // A Shift or Control click shows like a plain one.
    send(r.get(), QEvent::MouseButtonPress, 30000, Qt::ShiftModifier);
    send(r.get(), QEvent::MouseButtonRelease, 30010, Qt::ShiftModifier);
    EXPECT_EQ(shown, 3);
}

TEST_F(TimelineResultRow, MarksEveryMatchOnceFromTheLeft)
{
    struct Case {
        const char* title;
        const char* query;
        std::vector<std::pair<int, int>> marks;
    };
    const Case cases[] = {
        {"Café au lait, CAFE", " cafe ", {{0, 4}, {14, 4}}},
        {"aaaa", "aa", {{0, 2}, {2, 2}}},
        {"aaa", "aa", {{0, 2}}},
        {"Buy bread", "  ", {}},
        {"Buy bread", "lait cafe", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto r = row(hit(QString::fromUtf8(c.title)), QString::fromUtf8(c.query));
        std::vector<std::pair<int, int>> marks;
        for (const auto& format : r->titleFormats()) {
            marks.emplace_back(format.start, format.length);
            EXPECT_EQ(format.format.background().color(), r->tint());
        }
        EXPECT_EQ(marks, c.marks);
    }
}

TEST_F(TimelineResultRow, TintIsTheThemesInkOrTheFallbackAtItsContrastOpacity)
{
    expectSearchMatchTintRule();
}

TEST_F(TimelineResultRow, LongTitlesStopAtThreeLinesAndTheTimeStaysWhole)
{
    const QString words = QStringLiteral("Coffee with the whole team about the spring plans and the summer trip and "
                                         "everything else that still needs a decision before the end of the month");
    auto r = row(hit(words, QStringLiteral("10:30am – 11:45am")), QStringLiteral("coffee"));
    r->resize(260, r->heightForWidth(260));
    r->show();
    QApplication::processEvents();
    EXPECT_EQ(r->titleLineCount(), MacTimelineResultRow::maxTitleLines);
    EXPECT_TRUE(r->titleIsCut());
    auto shortRow = row(hit(QStringLiteral("Coffee"), QStringLiteral("9:30am")), QStringLiteral("coffee"));
    shortRow->show();
    QApplication::processEvents();
    EXPECT_EQ(shortRow->titleLineCount(), 1);
    EXPECT_FALSE(shortRow->titleIsCut());
    EXPECT_LT(shortRow->height(), r->height());
}

TEST_F(TimelineResultRow, MatchesShowTheirTintOnEveryPaper)
{
    MacSteppedAnimationClock animations;
    const std::vector<PaperCase> cases = threePapers();
    const QString folder = qEnvironmentVariable("TEV_PLAN_PAPERS_DIR", QDir::tempPath());
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThemePaper paper(c.theme, c.scheme);
        auto* marked = new MacTimelineResultRow(hit(QStringLiteral("CAFE CAFE CAFE CAFE"), QStringLiteral("9:30am")),
                                                QStringLiteral("Today"), QStringLiteral("cafe"), &paper);
        auto* plain = new MacTimelineResultRow(hit(QStringLiteral("CAFE CAFE CAFE CAFE"), QStringLiteral("9:30am")),
                                               QStringLiteral("Today"), QStringLiteral("tea"), &paper);
        paper.resize(360, 120);
        marked->setGeometry(0, 10, 360, marked->heightForWidth(360));
        plain->setGeometry(0, 60, 360, plain->heightForWidth(360));
        paper.show();
        animations.advanceBy(500);
        const QImage image = paper.grab().toImage();
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("tev-timeline-result-%1.png").arg(c.name))));
        // Between the first two words' letters: marked ground in one row, paper in the other.
        int differing = 0;
        for (int x = 20; x < 140; ++x) {
            if (colourDistance(image.pixelColor(x, 10 + marked->height() / 2), image.pixelColor(x, 60 + plain->height() / 2)) > 12)
                ++differing;
        }
        EXPECT_GT(differing, 40) << "the marks tint the ground behind the words";
    }
}

} // namespace TimelineResultRowTests
