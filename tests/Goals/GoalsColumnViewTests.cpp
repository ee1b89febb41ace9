// The Goals column's widget: lazily made cards, the empty states on each paper, the notice over
// the list's foot; the page list column's measure and frame; the keeper of words across the lock.
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Day/MacLockKeptCards.h"
#include "TevMac/Goals/MacGoalCelebrationNotice.h"
#include "TevMac/Goals/MacGoalsColumn.h"
#include "TevMac/Goals/MacGoalsColumnView.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Kit/MacPageListColumn.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "support/ThemePaper.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

namespace {

// A theme's paper behind the column.
class ColumnPaper : public ThemePaper {
public:
    ColumnPaper(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QVBoxLayout* layout;
};

int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The largest difference of brightness from `ground` inside `rect` of `image`.
int strongestInk(const QImage& image, const QRect& rect, QRgb ground)
{
    int most = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            most = std::max(most, std::abs(luminance(image.pixel(x, y)) - luminance(ground)));
    return most;
}

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

struct ColumnView : ::testing::Test {
    ScopedLocaleOverride english {Locale(QStringLiteral("en_US"))};
    Date today = *Calendar::current().date(2026, 3, 2);

    Goal goal(const QString& title, int daysAhead, GoalKind kind = GoalKind::goal) const
    {
        Goal g;
        g.id = Uuid::create();
        g.title = title;
        g.kind = kind;
        g.eventDate = today.addingSeconds(daysAhead * 86400.0);
        g.createdAt = today.addingSeconds(-86400.0 * 10);
        return g;
    }
    // A column over `rows` in a plain host of `size`, shown and settled.
    MacGoalsColumnView* showColumn(QWidget& host, QSize size, std::vector<Goal> rows,
                                   MacGoalsColumnView::Callbacks cb = {})
    {
        auto* view = new MacGoalsColumnView(std::move(cb));
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(view);
        host.resize(size);
        MacGoalsColumnView::Content content;
        content.today = today;
        content.rows = std::move(rows);
        view->setContent(content);
        host.show();
        settle();
        return view;
    }
    static MacGoalsColumnView::Content emptyContent(MacGoalsEmptyCase c, GoalKind kind, bool inHistory)
    {
        MacGoalsColumnView::Content content;
        content.kind = kind;
        content.inHistory = inHistory;
        content.empty = MacGoalsEmptyLook {MacGoalsColumnWords::emptyGlyph(c), MacGoalsColumnWords::emptyTitle(c),
                                           MacGoalsColumnWords::emptyLine(c, true)};
        return content;
    }
};

} // namespace

TEST_F(ColumnView, TheEmptyStatesStandCentredAndInkedOnEveryPaper)
{
    const struct {
        MacGoalsEmptyCase c;
        GoalKind kind;
        bool inHistory;
    } cases[] {
        {MacGoalsEmptyCase::noGoals, GoalKind::goal, false},
        {MacGoalsEmptyCase::allGoalsCompleted, GoalKind::goal, false},
        {MacGoalsEmptyCase::noCountdowns, GoalKind::countdown, false},
    };
    for (const PaperCase& paper : threePapers())
        for (const auto& one : cases) {
            SCOPED_TRACE(std::string(paper.name) + " " + MacGoalsColumnWords::emptyGlyph(one.c).toStdString());
            ColumnPaper host(paper.theme, paper.scheme);
            auto* view = new MacGoalsColumnView({});
            host.layout->addWidget(view);
            host.resize(1600, 700);
            view->setContent(emptyContent(one.c, one.kind, one.inHistory));
            host.show();
            settle();
            MacEmptyState* empty = view->emptyState();
            ASSERT_TRUE(empty);
            EXPECT_EQ(empty->title()->text(), MacGoalsColumnWords::emptyTitle(one.c));
            // Centred at most 760 wide in a wide window.
            EXPECT_TRUE(view->listColumn()->isCentred());
            const QRect column(view->listColumn()->content()->mapTo(&host, QPoint(0, 0)),
                               view->listColumn()->content()->size());
            EXPECT_LE(column.width(), 760);
            EXPECT_NEAR(column.center().x(), host.width() / 2, 2);

            const QImage grab = host.grab().toImage();
            grab.save(QDir(QDir::tempPath()).filePath(QStringLiteral("goals-empty-%1-%2.png")
                                                           .arg(QString::fromLatin1(paper.name))
                                                           .arg(int(one.c))));
            const QRgb ground = grab.pixel(5, grab.height() - 5);
            const QRect title(empty->title()->mapTo(&host, QPoint(0, 0)), empty->title()->size());
            const QRect glyph(empty->mapTo(&host, QPoint(0, 0)), QSize(empty->width(), title.top() - empty->mapTo(&host, QPoint(0, 0)).y()));
            EXPECT_GT(strongestInk(grab, title, ground), 60) << "the title does not stand out";
            if (glyph.height() > 4)
                EXPECT_GT(strongestInk(grab, glyph, ground), 30) << "no glyph over the title";
        }
}

TEST_F(ColumnView, OnlyTheCardsInReachAreMadeAndACardLaysItsWordsOutOnce)
{
    std::vector<Goal> goals;
    for (int i = 0; i < 1000; ++i)
        goals.push_back(goal(QStringLiteral("Goal %1").arg(i), 5 + i));
    QWidget host;
    MacGoalsColumnView* view = showColumn(host, {700, 800}, goals);
    EXPECT_EQ(view->rows()->count(), 1000);
    EXPECT_LT(view->rows()->madeRows(), 40);
    EXPECT_FALSE(view->emptyState());

    auto* card = qobject_cast<MacGoalListCard*>(view->rowWidget(goals.front().id));
    ASSERT_TRUE(card);
    card->grab();
    const int laidOut = card->fitsMade();
    card->grab();
    card->grab();
    EXPECT_EQ(card->fitsMade(), laidOut);
}

TEST_F(ColumnView, TheNoticeSitsOverTheFootAndTheListMakesRoomForIt)
{
    const Goal run = goal(QStringLiteral("Run"), 3);
    QWidget host;
    MacGoalsColumnView* view = showColumn(host, {900, 700}, {run});
    EXPECT_EQ(view->noticeBandHeight(), 0);
    const MacGoalNotice notice {run.id, GoalKind::goal, 1, 1, {}};
    for (const bool band : {false, true}) {
        view->setNotice(notice, band);
        settle();
        ASSERT_TRUE(view->notice());
        const QRect list = view->scrollArea()->geometry();
        const QRect placed = view->notice()->geometry();
        EXPECT_EQ(list.bottom() + 1 - placed.bottom() - 1, band ? 24 : 20);
        EXPECT_EQ(view->noticeBandHeight(), placed.height() + (band ? 24 : 20) + 12);
        // Lined up with the cards, 36 points in.
        const QWidget* body = view->listColumn()->content();
        EXPECT_EQ(placed.left(), body->mapTo(view, QPoint(0, 0)).x() + 36);
    }
    view->setNotice(std::nullopt, false);
    EXPECT_EQ(view->noticeBandHeight(), 0);
}

TEST(PageListColumn, CentredAtMost760AndReportsItsFrameInsetElseLeading)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new MacPageListColumn(content, true);
    layout->addWidget(column);
    page.resize(1600, 500);
    page.show();
    settle();
    const QRect at(content->mapTo(&page, QPoint(0, 0)), content->size());
    EXPECT_EQ(at.width(), 760);
    EXPECT_NEAR(at.center().x(), 800, 2);
    const std::optional<QRectF> frame = column->reportedFrame(&page);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->left(), at.left() + 36);
    EXPECT_EQ(frame->width(), at.width() - 72);

    int reports = 0;
    QObject::connect(column, &MacPageListColumn::frameChanged, [&] { ++reports; });
    column->setCentred(false);
    settle();
    EXPECT_GT(reports, 0);
    EXPECT_FALSE(column->reportedFrame(&page));
    EXPECT_LE(content->width(), int(MacEnv::PageListMaxWidth::defaultValue()));

    // A narrower page narrows the column.
    page.resize(500, 500);
    settle();
    EXPECT_LE(content->width(), 500);
    EXPECT_GT(content->width(), 300);
}

TEST(LockKeptCards, KeepsTheWordsOfACardClosedByTheLockForItsSectionAndStore)
{
    MacLockKeptCards keeper;
    bool engaging = false;
    bool goalsLocked = false;
    qint64 generation = 1;
    MacLockKeptCards::Hooks hooks;
    hooks.lockEngaging = [&] { return engaging; };
    hooks.sectionLocked = [&](MacSection s) { return s == MacSection::goals && goalsLocked; };
    hooks.storeGeneration = [&] { return generation; };
    keeper.setHooks(hooks);
    const MacKeptGoalWords words {GoalKind::goal, Uuid::create(), QStringLiteral("Run 10k"), std::nullopt};

    // Closed by a person: nothing kept.
    keeper.standingCardChanged(QStringLiteral("editor"), MacSection::goals, MacKeptCardWords {words});
    keeper.close(QStringLiteral("editor"));
    EXPECT_FALSE(keeper.kept());

    // Closed by the lock: kept, given back to the goals once unlocked, not to another section.
    keeper.standingCardChanged(QStringLiteral("editor"), MacSection::goals, MacKeptCardWords {words});
    engaging = true;
    goalsLocked = true;
    keeper.close(QStringLiteral("editor"));
    engaging = false;
    EXPECT_FALSE(keeper.take(MacSection::goals));
    goalsLocked = false;
    EXPECT_FALSE(keeper.take(MacSection::habits));
    const std::optional<MacLockKeptCard> taken = keeper.take(MacSection::goals);
    ASSERT_TRUE(taken);
    EXPECT_EQ(std::get<MacKeptGoalWords>(taken->words), words);
    EXPECT_TRUE(keeper.kept()); // taking keeps them

    // Another store: the words are dropped.
    generation = 2;
    EXPECT_FALSE(keeper.take(MacSection::goals));
    EXPECT_FALSE(keeper.kept());
}

TEST_F(ColumnView, ACardActsOnTheReleaseOfAPressNotOnADrag)
{
    int opened = 0;
    int selected = 0;
    MacGoalsColumnView::Callbacks cb;
    cb.onSelect = [&](const Uuid&, MacRowClick) { ++selected; };
    cb.onOpen = [&](const Uuid&) { ++opened; };
    const Goal run = goal(QStringLiteral("Run"), 3);
    QWidget host;
    MacGoalsColumnView* view = showColumn(host, {700, 600}, {run}, std::move(cb));
    QWidget* card = view->rowWidget(run.id);
    ASSERT_TRUE(card);
    const QPoint middle = card->rect().center();

    // A press alone does nothing; its release opens.
    QTest::mousePress(card, Qt::LeftButton, {}, middle);
    EXPECT_EQ(opened, 0);
    QTest::mouseRelease(card, Qt::LeftButton, {}, middle);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(opened, 1);

    // Pressed and dragged away (even back again): neither selects nor opens.
    QTest::mousePress(card, Qt::LeftButton, {}, middle);
    QTest::mouseMove(card, middle + QPoint(30, 0));
    QTest::mouseMove(card, middle);
    QTest::mouseRelease(card, Qt::LeftButton, {}, middle);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(opened, 1);
}
