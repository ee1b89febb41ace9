#include "tests/Day/DayPlanTestSupport.h"

#include "TevMac/Calendar/MacTimelinePlanPreview.h"
#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacPlanRowFace.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacHabitRunMark.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "support/ThemePaper.h"

#include <QAccessible>
#include <QPointer>
#include <QApplication>
#include <QDir>
#include <QPainter>

namespace TimelinePlanPreviewTests {
using namespace tev;
using tev::testsupport::colourDistance;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;
using tev::plantest::PlanActionsTest;

MacTimelinePreviewRow previewRow(const QString& id, const QString& title, bool event = false)
{
    MacTimelinePreviewRow row;
    row.id = id;
    row.title = title;
    if (event)
        row.kind = EventOccurrenceRef{};
    else
        row.kind = Uuid::create();
    return row;
}

// The picture over the plan fixture (Wednesday 2025-03-05 10:00 in Berlin, the day boundary at
// midnight), its tip preference in the fixture's defaults.
class TimelinePlanPreview : public PlanActionsTest {
protected:
    MacSteppedAnimationClock clock;

    MacTimelinePlanPreview::Config config(bool frontDoorIsPage = true)
    {
        MacTimelinePlanPreview::Config c;
        c.defaults = fixture.defaults.get();
        c.boundaryHour = [] { return 0; };
        c.frontDoorIsPage = [frontDoorIsPage] { return frontDoorIsPage; };
        return c;
    }
    static MacTimelinePlanPreview::Content content(MacTimelineDayPreview preview, int generation = 1)
    {
        MacTimelinePreviewSource source;
        source.dayPreview = [preview](Date) { return preview; };
        source.generation = [generation] { return generation; };
        return MacTimelinePlanPreview::Content::of(source, preview.day);
    }
    MacTimelineDayPreview emptyDay(Date day, bool eventsKnown = true)
    {
        MacTimelineDayPreview p;
        p.day = day;
        p.eventsKnown = eventsKnown;
        return p;
    }
    void dismissTip(bool dismissed) { fixture.defaults->set(QStringLiteral("TevTipCard.dismissed.today.v3"), dismissed); }
};

TEST_F(TimelinePlanPreview, EmptyDayLineTipAndSubtitleFollowTheirRules)
{
    struct Case {
        const char* name;
        Date day;
        bool eventsKnown;
        bool tipDismissed;
        bool frontDoorIsPage;
        bool tip;
        bool empty;
        bool subtitle;
    };
    const Case cases[] = {
        {"events unknown: no empty line", at(2025, 3, 5), false, false, true, true, false, false},
        {"tip showing: no subtitle", at(2025, 3, 5), true, false, true, true, true, false},
        {"tip dismissed, open day", at(2025, 3, 5), true, true, true, false, true, true},
        {"tip dismissed, later day", at(2025, 3, 9), true, true, true, false, true, true},
        {"tip dismissed, earlier day", at(2025, 3, 4), true, true, true, false, true, false},
        {"front door is the tour", at(2025, 3, 6), true, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dismissTip(c.tipDismissed);
        MacTimelinePlanPreview preview(config(c.frontDoorIsPage));
        preview.setContent(content(emptyDay(c.day, c.eventsKnown)));
        EXPECT_EQ(preview.content().showsEmptyDay, c.empty);
        EXPECT_EQ(preview.tipCard() != nullptr, c.tip);
        ASSERT_EQ(preview.emptyState() != nullptr, c.empty);
        if (c.empty) {
            EXPECT_EQ(preview.emptyState()->title()->text(),
                      emptyDayLine(c.day, at(2025, 3, 5, 10), Calendar::current(), 0));
            EXPECT_EQ(preview.emptyState()->subtitle() != nullptr, c.subtitle);
        }
    }
    // A tip put away in the live list goes from the picture too.
    dismissTip(false);
    ThemePaper paper(AppTheme::light(), ColorScheme::light);
    MacTimelinePlanPreview& preview = *new MacTimelinePlanPreview(config(), &paper);
    paper.resize(560, 420);
    preview.resize(560, 420);
    preview.setContent(content(emptyDay(at(2025, 3, 5))));
    paper.show();
    clock.advanceBy(1000);
    ASSERT_TRUE(paper.grab().save(QDir(qEnvironmentVariable("TEV_PLAN_PAPERS_DIR", QDir::tempPath()))
                                      .filePath(QStringLiteral("tev-timeline-preview-empty.png"))));
    ASSERT_TRUE(preview.tipCard());
    dismissTip(true);
    EXPECT_FALSE(preview.tipCard());
    EXPECT_TRUE(preview.emptyState()->subtitle());
}

TEST_F(TimelinePlanPreview, PinnedRowsTakeTheirGroupsEdges)
{
    const std::vector<std::vector<int>> expected = {{3}, {1, 2}, {1, 0, 2}};
    for (const auto& edges : expected) {
        SCOPED_TRACE(edges.size());
        MacTimelineDayPreview day = emptyDay(at(2025, 3, 5));
        for (std::size_t i = 0; i < edges.size(); ++i)
            day.pinned.push_back(previewRow(QStringLiteral("event-e%1@0").arg(i), QStringLiteral("Event %1").arg(i), true));
        MacTimelinePlanPreview preview(config());
        preview.resize(480, 600);
        preview.setContent(content(day));
        const auto rows = preview.rowViews();
        ASSERT_EQ(rows.size(), qsizetype(edges.size()));
        for (std::size_t i = 0; i < edges.size(); ++i) {
            EXPECT_EQ(MacEnvironment::read<MacEnv::InkRowEdges>(rows[qsizetype(i)]).rawValue, edges[i]);
            EXPECT_EQ(rows[qsizetype(i)]->face()->tile()->face(), QStringLiteral("clock"));
            EXPECT_TRUE(TevOnInkKey::read(rows[qsizetype(i)]));
        }
    }
}

TEST_F(TimelinePlanPreview, RowsShowTheirFaceAndOnlyWhatFits)
{
    MacTimelineDayPreview day = emptyDay(at(2025, 3, 5));
    MacTimelinePreviewRow done = previewRow(QStringLiteral("todo-A"), QStringLiteral("Water the plants"));
    done.number = 1;
    done.isCompleted = true;
    MacTimelinePreviewRow meeting = previewRow(QStringLiteral("event-m@0"), QStringLiteral("Standup"), true);
    meeting.number = 2;
    meeting.timeLabel = QStringLiteral("9:30am");
    meeting.run = 3; // a time wins over a run
    MacTimelinePreviewRow walk = previewRow(QStringLiteral("todo-B"), QStringLiteral("Morning walk"));
    walk.number = 3;
    walk.run = 12;
    day.plan = {done, meeting, walk};
    MacTimelinePlanPreview preview(config());
    preview.resize(480, 600);
    preview.show();
    preview.setContent(content(day));
    const auto rows = preview.rowViews();
    ASSERT_EQ(rows.size(), 3);
    MacPlanRowFace* doneFace = rows[0]->face();
    EXPECT_TRUE(doneFace->title()->isDone());
    EXPECT_EQ(doneFace->tile()->face(), QStringLiteral("checkmark"));
    EXPECT_FALSE(doneFace->trailing()->isVisibleTo(rows[0]));
    MacPlanRowFace* meetingFace = rows[1]->face();
    EXPECT_EQ(meetingFace->trailing()->text(), QStringLiteral("9:30am"));
    EXPECT_TRUE(meetingFace->trailing()->isVisibleTo(rows[1]));
    EXPECT_FALSE(meetingFace->runMark()->isVisibleTo(rows[1]));
    EXPECT_EQ(MacEnvironment::read<MacEnv::InkRowEdges>(rows[1]).rawValue, 3) << "an event stands on ink of its own";
    EXPECT_EQ(rows[2]->face()->tile()->face(), QStringLiteral("3"));
    EXPECT_TRUE(rows[2]->face()->runMark()->isVisibleTo(rows[2]));
    EXPECT_EQ(rows[2]->face()->runMark()->run(), 12);
    EXPECT_FALSE(preview.emptyState());

    // A long day makes only the rows its height can show, and more when it grows.
    MacTimelineDayPreview longDay = emptyDay(at(2025, 3, 5));
    for (int i = 0; i < 200; ++i)
        longDay.plan.push_back(previewRow(QStringLiteral("todo-%1").arg(i), QStringLiteral("Item %1").arg(i)));
    preview.resize(480, 300);
    preview.setContent(content(longDay));
    EXPECT_LE(preview.madeRows(), 300 / 32 + 1);
    EXPECT_GE(preview.madeRows(), 300 / 50);
    preview.resize(480, 900);
    EXPECT_GT(preview.madeRows(), 300 / 32 + 1);
    EXPECT_LT(preview.madeRows(), 200);
}

TEST_F(TimelinePlanPreview, TakesNoClicksAndIsHiddenFromAssistiveTechnology)
{
    MacTimelineDayPreview day = emptyDay(at(2025, 3, 5));
    day.plan = {previewRow(QStringLiteral("todo-A"), QStringLiteral("Buy bread"))};
    MacTimelinePlanPreview preview(config());
    preview.resize(480, 400);
    preview.setContent(content(day));
    preview.show();
    EXPECT_TRUE(preview.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(preview.focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&preview);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->state().invisible);
    EXPECT_EQ(face->childCount(), 0);
    // An equal content changes nothing, nor does a new generation with the same picture; a
    // changed picture draws again.
    QPointer<QWidget> before = preview.rowViews().front();
    preview.setContent(content(day));
    EXPECT_EQ(preview.rowViews().front(), before);
    preview.setContent(content(day, 2));
    EXPECT_EQ(preview.content().generation, 2);
    EXPECT_EQ(preview.rowViews().front(), before);
    day.plan.push_back(previewRow(QStringLiteral("todo-B"), QStringLiteral("Post the letter")));
    preview.setContent(content(day, 3));
    EXPECT_EQ(preview.rowViews().size(), 2);
    EXPECT_FALSE(before) << "the rows were made again";
}

TEST_F(TimelinePlanPreview, DrawsChipsRowsInkAndEmptyLineOnEveryPaper)
{
    const std::vector<PaperCase> cases = threePapers();
    dismissTip(true);
    MacTimelineDayPreview day = emptyDay(at(2025, 3, 5));
    MacTimelinePreviewChip holiday;
    holiday.id = QStringLiteral("event-h@0");
    holiday.title = QStringLiteral("Holiday");
    day.allDay = {holiday};
    MacTimelinePreviewRow standup = previewRow(QStringLiteral("event-s@0"), QStringLiteral("Standup"), true);
    standup.timeLabel = QStringLiteral("9:00am");
    day.pinned = {standup};
    MacTimelinePreviewRow bread = previewRow(QStringLiteral("todo-A"), QStringLiteral("Buy bread"));
    bread.number = 1;
    day.plan = {bread};
    const QString folder = qEnvironmentVariable("TEV_PLAN_PAPERS_DIR", QDir::tempPath());
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThemePaper paper(c.theme, c.scheme);
        auto* preview = new MacTimelinePlanPreview(config(), &paper);
        paper.resize(480, 420);
        preview->resize(480, 420);
        preview->setContent(content(day));
        paper.show();
        clock.advanceBy(1000);
        QApplication::processEvents();
        const QImage image = paper.grab().toImage();
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("tev-timeline-preview-%1.png").arg(c.name))));
        const auto near = [](const QColor& a, const QColor& b) { return colourDistance(a, b) < 24; };
        // The paper as it stands at a point's height, well clear of the picture's ink.
        const auto paperAt = [&image](QPoint p) { return image.pixelColor(QPoint(2, p.y())); };
        ASSERT_TRUE(preview->chips());
        auto* chip = preview->chips()->findChild<MacAllDayChips::Face*>();
        ASSERT_TRUE(chip);
        const QPoint inChip = chip->mapTo(&paper, QPoint(3, chip->height() / 2));
        EXPECT_FALSE(near(image.pixelColor(inChip), paperAt(inChip))) << "the chip's ground";
        // The pinned group's ink reaches 10 points past its row.
        MacTimelinePreviewRowView* pinned = preview->rowViews().front();
        const QPoint beside = pinned->mapTo(&paper, QPoint(-5, pinned->height() / 2));
        EXPECT_FALSE(near(image.pixelColor(beside), paperAt(beside))) << "ink beside the pinned row";
        const QPoint outside = pinned->mapTo(&paper, QPoint(-16, pinned->height() / 2));
        EXPECT_TRUE(near(image.pixelColor(outside), paperAt(outside))) << "no ink past the bleed";
    }
}

TEST_F(TimelinePlanPreview, CompletedRowsAndEventsTimeReadStruck)
{
    MacTimelineDayPreview day = emptyDay(at(2025, 3, 5));
    MacTimelinePreviewRow standup = previewRow(QStringLiteral("event-s@0"), QStringLiteral("Standup"), true);
    standup.timeLabel = QStringLiteral("9:00am");
    standup.isCompleted = true;
    day.plan = {standup};
    ThemePaper paper(AppTheme::light(), ColorScheme::light);
    auto* preview = new MacTimelinePlanPreview(config(), &paper);
    paper.resize(480, 300);
    preview->resize(480, 300);
    preview->setContent(content(day));
    paper.show();
    clock.advanceBy(1000);
    MacPlanRowFace* face = preview->rowViews().front()->face();
    EXPECT_TRUE(face->title()->isDone());
    EXPECT_EQ(face->tile()->face(), QStringLiteral("checkmark"));
    EXPECT_EQ(face->trailing()->text(), QStringLiteral("9:00am"));
}

} // namespace TimelinePlanPreviewTests
