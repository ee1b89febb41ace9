#include "Kit/AnnouncementSpy.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "support/ThemePaper.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace ChromeDatePopoverTests {
using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

class ChromeDatePopover : public ::testing::Test {
protected:
    // Thursday 17 December 2026.
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    Calendar calendar = Calendar::current();
    Date today = calendar.startOfDay(clock.now());
    test::AnnouncementSpy spy;
    std::vector<Date> picks;
    int beeps = 0;

    Date day(int y, int m, int d) { return *calendar.date(y, m, d); }

    std::unique_ptr<MacDatePopover> make(std::optional<Date> last = {}, bool returnPicksSelection = false)
    {
        MacDatePopover::Inputs in;
        in.selected = today;
        in.today = today;
        in.lastSelectableDay = last;
        in.returnPicksSelection = returnPicksSelection;
        in.onPick = [this](Date d) { picks.push_back(d); };
        in.beep = [this] { ++beeps; };
        auto popover = std::make_unique<MacDatePopover>(std::move(in));
        popover->show();
        QApplication::processEvents();
        return popover;
    }

    void type(MacDatePopover& popover, const QString& text)
    {
        popover.field()->clear();
        QTest::keyClicks(popover.field(), text);
    }
};

TEST_F(ChromeDatePopover, OpensWithTheCaretInTheNamedField)
{
    auto popover = make();
    EXPECT_EQ(popover->field()->placeholderText(), "Type a day, like Friday or Oct 4");
    EXPECT_EQ(popover->field()->accessibleName(), "Type a day, like Friday or Oct 4");
    EXPECT_EQ(popover->focusTarget(), MacDatePopover::FocusTarget::field);
    EXPECT_TRUE(popover->field()->hasFocus());
    EXPECT_EQ(popover->visibleMonth(), day(2026, 12, 1));
    EXPECT_FALSE(popover->cursor().has_value());
    EXPECT_EQ(popover->picker()->grid()->config().selectedDay, today);
    // The content is 272 wide inside its 16-point inset: the prompt shows whole.
    EXPECT_EQ(popover->width(), 272 + 2 * 16);
    EXPECT_GE(popover->field()->width(),
              QFontMetrics(popover->field()->font()).horizontalAdvance(popover->field()->placeholderText()));
    popover->grab().save(QDir::temp().filePath("tev-day-date-popover.png"));
}

TEST_F(ChromeDatePopover, APhraseInAnotherMonthPagesTheGridAndIsAnnounced)
{
    auto popover = make();
    type(*popover, "Feb 3");
    EXPECT_EQ(popover->typedDay(), day(2027, 2, 3));
    EXPECT_EQ(popover->visibleMonth(), day(2027, 2, 1));
    EXPECT_EQ(popover->cursor(), day(2027, 2, 3));
    EXPECT_EQ(popover->picker()->grid()->config().selectedDay, day(2027, 2, 3));
    ASSERT_FALSE(spy.heard.isEmpty());
    EXPECT_EQ(spy.heard.back(), "Wednesday, February 3, 2027");
    const auto heard = spy.heard.size();

    // More letters naming the same day repeat nothing; words naming no day release the
    // cursor and the selection but leave the month.
    type(*popover, "fri");
    EXPECT_EQ(spy.heard.back(), "Friday, December 18");
    EXPECT_EQ(popover->visibleMonth(), day(2026, 12, 1));
    QTest::keyClicks(popover->field(), "d");
    EXPECT_EQ(spy.heard.size(), heard + 1);
    QTest::keyClicks(popover->field(), "zz");
    EXPECT_FALSE(popover->typedDay().has_value());
    EXPECT_FALSE(popover->cursor().has_value());
    EXPECT_EQ(popover->picker()->grid()->config().selectedDay, today);

    QTest::keyClick(popover->field(), Qt::Key_Return);
    EXPECT_TRUE(picks.empty());
    type(*popover, "Feb 3");
    QTest::keyClick(popover->field(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], day(2027, 2, 3));
}

TEST_F(ChromeDatePopover, ReturnOnAnOutOfRangePhraseBeepsWithTheCaptionThatFits)
{
    auto popover = make(day(2026, 12, 31));
    type(*popover, "Feb 3");
    EXPECT_FALSE(popover->typedDay().has_value());
    QTest::keyClick(popover->field(), Qt::Key_Return);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(popover->noDayMatches());
    EXPECT_TRUE(popover->caption()->isVisibleTo(popover.get()));
    EXPECT_EQ(popover->caption()->text(), "No day matches that");
    EXPECT_EQ(spy.heard.back(), "No day matches that");
    // One more character hides it before any Return.
    QTest::keyClicks(popover->field(), "x");
    EXPECT_FALSE(popover->caption()->isVisibleTo(popover.get()));

    // The caption shortens, then goes, as the words grow.
    EXPECT_EQ(MacDatePopover::noMatchCaption("Feb 3"), "No day matches that");
    QString words = "Feb 3";
    std::vector<QString> seen;
    while (words.size() < 80) {
        const auto caption = MacDatePopover::noMatchCaption(words);
        const QString text = caption.value_or("-");
        if (seen.empty() || seen.back() != text)
            seen.push_back(text);
        words += "m";
    }
    EXPECT_EQ(seen, (std::vector<QString>{"No day matches that", "No match", "-"}));
}

TEST_F(ChromeDatePopover, BlankReturnPicksTheSelectionOnlyWhenAsked)
{
    auto picking = make(std::nullopt, true);
    type(*picking, "   ");
    QTest::keyClick(picking->field(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], today);
    auto plain = make();
    type(*plain, "  ");
    QTest::keyClick(plain->field(), Qt::Key_Return);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(plain->noDayMatches());
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(ChromeDatePopover, TabAndEscapeMoveTheKeyboardBetweenFieldAndGrid)
{
    int escapes = 0;
    MacDatePopover::Inputs in;
    in.selected = today;
    in.today = today;
    in.onPick = [this](Date d) { picks.push_back(d); };
    in.onEscape = [&] { ++escapes; };
    MacDatePopover popover(std::move(in));
    popover.show();
    QApplication::processEvents();
    MacMonthGrid* grid = popover.picker()->grid();

    QTest::keyClick(popover.field(), Qt::Key_Tab);
    EXPECT_EQ(popover.focusTarget(), MacDatePopover::FocusTarget::grid);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->keyboardCursorDay(), today);
    // Right from the 31st pages into January.
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->cursor(), day(2026, 12, 31));
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(popover.visibleMonth(), day(2027, 1, 1));
    EXPECT_EQ(grid->cursor(), day(2027, 1, 1));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(escapes, 0);
    EXPECT_EQ(popover.focusTarget(), MacDatePopover::FocusTarget::field);
    EXPECT_TRUE(popover.field()->hasFocus());
    QTest::keyClick(popover.field(), Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);

    // A click in the grid picks even while the field names another day.
    QTest::keyClicks(popover.field(), "fri");
    const QPointF centre = grid->cellRect(day(2026, 12, 22)).center();
    QTest::mouseClick(grid, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], day(2026, 12, 22));
}

TEST_F(ChromeDatePopover, TheTodayControlPicksOrPagesByTheBounds)
{
    auto inRange = make();
    EXPECT_EQ(inRange->picker()->todayHelp(), "Pick today");
    EXPECT_FALSE(inRange->picker()->isOnToday());
    inRange->picker()->page(-14);
    EXPECT_EQ(inRange->visibleMonth(), day(2025, 10, 1));
    // The head's capsule pages by month and advertises no shortcut.
    MacDayPagingControls* paging = inRange->picker()->pagingControls();
    paging->back()->click();
    EXPECT_EQ(inRange->visibleMonth(), day(2025, 9, 1));
    EXPECT_EQ(paging->back()->accessibleName(), "Previous month");
    EXPECT_EQ(paging->forward()->toolTip(), "Next month");
    EXPECT_EQ(inRange->picker()->todayButton()->toolTip(), "Pick today");
    inRange->picker()->todayButton()->click();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], today);

    MacDatePopover::Inputs in;
    in.selected = day(2027, 3, 5);
    in.today = today;
    in.firstSelectableDay = day(2027, 3, 1);
    in.onPick = [this](Date d) { picks.push_back(d); };
    MacDatePopover future(std::move(in));
    EXPECT_TRUE(future.picker()->todayHelp().isEmpty());
    EXPECT_FALSE(future.picker()->isOnToday());
    future.picker()->goToToday();
    EXPECT_EQ(picks.size(), 1u);
    EXPECT_EQ(future.visibleMonth(), day(2026, 12, 1));
    EXPECT_TRUE(future.picker()->isOnToday());
    EXPECT_NE(future.picker()->todayButton()->toolTip(), "Pick today");
    future.picker()->todayButton()->click(); // only pages, never picks
    EXPECT_EQ(picks.size(), 1u);
    EXPECT_EQ(future.picker()->monthTitlesOfYear().size(), 12);
    EXPECT_EQ(future.picker()->monthTitlesOfYear().front(), "January 2026");
}

TEST_F(ChromeDatePopover, TheHeadDateLineOpensThePopoverAndTakesItsPick)
{
    std::vector<QDate> picked;
    MacPageDateLine line;
    line.selected = QDate(2026, 12, 17);
    line.lastSelectableDay = QDate(2027, 1, 31);
    line.onPick = [&](QDate d) { picked.push_back(d); };
    MacPageDateLineButton button(QStringLiteral("Thursday, December 17"), line, macDayDatePopoverFactory());
    button.show();
    button.openDatePopover();
    ASSERT_TRUE(button.showingDatePopover());
    auto* popover = button.popover()->findChild<MacDatePopover*>();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->visibleMonth(), day(2026, 12, 1));
    // The month's title shows whole: "December 2026", never cut to "December 2".
    QApplication::processEvents();
    QLabel* title = popover->picker()->head()->titleLabel();
    EXPECT_EQ(title->text(), "December 2026");
    EXPECT_GE(title->contentsRect().width(), std::ceil(QFontMetricsF(title->font()).horizontalAdvance(title->text())))
        << title->width() << ' ' << title->font().pointSizeF();
    type(*popover, QStringLiteral("Jan 5"));
    QTest::keyClick(popover->field(), Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], QDate(2027, 1, 5));
    EXPECT_FALSE(button.showingDatePopover());
    // Escape closes the popup that holds the popover, not only the popover inside it.
    button.openDatePopover();
    ASSERT_TRUE(button.showingDatePopover());
    QPointer<QWidget> popup = button.popover();
    QTest::keyClick(button.popover()->findChild<MacDatePopover*>()->field(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!popup || !popup->isVisible());
    EXPECT_FALSE(button.showingDatePopover());
}

TEST_F(ChromeDatePopover, GridKeysStayInsideTheBounds)
{
    MacMonthGrid grid;
    MacMonthGrid::Config config;
    config.visibleMonth = day(2026, 12, 1);
    config.selectedDay = day(2026, 12, 12);
    config.today = today;
    config.firstSelectableDay = day(2026, 12, 10);
    grid.setConfig(config);
    int leaves = 0;
    grid.setKeyboard(MacMonthGrid::Keyboard{{}, [&] { ++leaves; }});
    grid.show();
    grid.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const struct {
        Qt::Key key;
        Date cursor;
    } steps[] = {
        {Qt::Key_Home, day(2026, 12, 10)}, {Qt::Key_Left, day(2026, 12, 10)}, {Qt::Key_Down, day(2026, 12, 17)},
        {Qt::Key_Down, day(2026, 12, 24)}, {Qt::Key_Down, day(2026, 12, 31)}, {Qt::Key_Right, day(2026, 12, 31)},
        {Qt::Key_Up, day(2026, 12, 24)},   {Qt::Key_End, day(2026, 12, 31)},
    };
    for (const auto& s : steps) {
        QTest::keyClick(&grid, s.key);
        EXPECT_EQ(grid.cursor(), s.cursor) << s.key;
    }
    EXPECT_TRUE(grid.isOutOfRange(day(2026, 12, 9)));
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(leaves, 1);
    // Without a leave action Escape is not the grid's.
    grid.setKeyboard(MacMonthGrid::Keyboard{});
    grid.setFocus(Qt::TabFocusReason);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&grid, &escape);
    EXPECT_FALSE(escape.isAccepted());
}

TEST_F(ChromeDatePopover, SlotsStyleAndAccessibilityValues)
{
    // November 2026 starts on a Sunday: six leading slots with Monday weeks, none with Sunday.
    EXPECT_FALSE(monthGridSlots(day(2026, 11, 1), 2, false, calendar)[5].has_value());
    EXPECT_TRUE(monthGridSlots(day(2026, 11, 1), 2, false, calendar)[6].has_value());
    EXPECT_TRUE(monthGridSlots(day(2026, 11, 1), 1, false, calendar)[0].has_value());
    // February 2026 starts on a Sunday: exactly four weeks, or 42 slots when asked.
    EXPECT_EQ(monthGridSlots(day(2026, 2, 1), 1, false, calendar).size(), 28u);
    EXPECT_EQ(monthGridSlots(day(2026, 2, 1), 1, true, calendar).size(), 42u);

    MacMonthGrid grid;
    MacMonthGrid::Config config;
    config.visibleMonth = day(2026, 12, 1);
    config.selectedDay = day(2026, 12, 5);
    config.today = today;
    config.markedDays = {day(2026, 12, 5), today};
    grid.setConfig(config);
    EXPECT_EQ(grid.cellStyle(day(2026, 12, 5)), MacMonthGrid::CellStyle::selected);
    EXPECT_EQ(grid.cellStyle(today), MacMonthGrid::CellStyle::marked);
    EXPECT_EQ(grid.cellStyle(day(2026, 12, 6)), MacMonthGrid::CellStyle::plain);
    EXPECT_EQ(monthDayAccessibilityValue(true, true, false), "Today, Has plans");
    EXPECT_EQ(monthDayAccessibilityValue(false, false, true), "Written");
    EXPECT_EQ(monthDayAccessibilityValue(false, false, false), "");
}

// A live grid reads as its days, each a button named by its date, its plans and today as its
// value, the chosen day selected; pressing one picks it. A still grid has no elements.
TEST_F(ChromeDatePopover, ALiveGridsDaysAreAccessibleButtons)
{
    MacMonthGrid grid;
    MacMonthGrid::Config config;
    config.visibleMonth = day(2026, 12, 1);
    config.selectedDay = day(2026, 12, 9);
    config.today = today;
    config.dottedDays = {today};
    grid.setConfig(config);
    grid.resize(240, grid.heightForWidth(240));
    grid.setOnSelect([this](Date d) { picks.push_back(d); });
    grid.show();
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->childCount(), 31);
    QAccessibleInterface* ninth = shown->child(8);
    QAccessibleInterface* seventeenth = shown->child(16);
    EXPECT_EQ(ninth->role(), QAccessible::Button);
    EXPECT_EQ(ninth->text(QAccessible::Name), QStringLiteral("Wednesday, December 9"));
    EXPECT_TRUE(ninth->state().selected);
    EXPECT_FALSE(seventeenth->state().selected);
    EXPECT_EQ(seventeenth->text(QAccessible::Value), QStringLiteral("Today, Has plans"));
    EXPECT_EQ(shown->indexOfChild(seventeenth), 16);
    EXPECT_EQ(ninth->parent(), shown);
    const QRect cell = grid.cellRect(day(2026, 12, 9)).toAlignedRect();
    EXPECT_EQ(ninth->rect(), QRect(grid.mapToGlobal(cell.topLeft()), cell.size()));
    seventeenth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picks, std::vector<Date>{today});

    config.isLive = false;
    grid.setConfig(config);
    EXPECT_EQ(shown->childCount(), 0);
}

TEST_F(ChromeDatePopover, AGridGrabShowsTheSelectedCellAndADot)
{
    QWidget host;
    host.resize(260, 240);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    MacMonthGrid grid(&host);
    MacMonthGrid::Config config;
    config.visibleMonth = day(2026, 12, 1);
    config.selectedDay = day(2026, 12, 9);
    config.today = today;
    config.dottedDays = {day(2026, 12, 9), day(2026, 12, 22)};
    grid.setConfig(config);
    grid.setGeometry(10, 10, 240, grid.heightForWidth(240));
    host.show();
    const QImage image = host.grab().toImage();
    image.save(QDir::temp().filePath("tev-day-month-grid.png"));

    const QRect selected = grid.cellRect(day(2026, 12, 9)).toRect().translated(10, 10);
    const QColor fill = image.pixelColor(selected.left() + 3, selected.center().y());
    const QColor plainFill = image.pixelColor(grid.cellRect(day(2026, 12, 10)).toRect().translated(10, 10).left() + 3,
                                              selected.center().y());
    EXPECT_NE(fill, plainFill);
    // The dot under the 22nd darkens the cell's bottom centre.
    const QRect dotted = grid.cellRect(day(2026, 12, 22)).toRect().translated(10, 10);
    const QColor dot = image.pixelColor(dotted.center().x(), dotted.bottom() - 4);
    const QColor beside = image.pixelColor(dotted.center().x() + 8, dotted.bottom() - 4);
    EXPECT_LT(dot.lightness(), beside.lightness());
}

// The strongest departure from `paper` inside `area`: how much a cell stands out.
int gridStandOut(const QImage& image, QRect area, QColor paper)
{
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, std::abs(image.pixelColor(x, y).lightness() - paper.lightness()));
    return most;
}

TEST_F(ChromeDatePopover, DayCellsHaloAndDimOnLightDarkAndGradientPapers)
{
    const std::vector<PaperCase> cases = threePapers();
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThemePaper paper(c.theme, c.scheme);
        paper.resize(260, 240);
        auto* grid = new MacMonthGrid(&paper);
        MacMonthGrid::Config config;
        config.visibleMonth = day(2026, 12, 1);
        config.selectedDay = day(2026, 12, 9);
        config.today = today;
        config.lastSelectableDay = day(2026, 12, 24);
        config.haloDay = day(2026, 12, 15);
        config.dottedDays = {day(2026, 12, 9), day(2026, 12, 22)};
        grid->setConfig(config);
        grid->setGeometry(10, 10, 240, grid->heightForWidth(240));
        paper.show();
        const QImage image = paper.grab().toImage();
        image.save(QDir::temp().filePath(QStringLiteral("tev-day-month-grid-%1.png").arg(c.name)));

        const auto cell = [&](int d) { return grid->cellRect(day(2026, 12, d)).toRect().translated(10, 10); };
        const QColor bare = image.pixelColor(cell(13).left() - 2, cell(13).center().y());
        // The halo of the 15th reaches into the gap before its cell; the 13th's gap is bare paper.
        const QColor halo = image.pixelColor(cell(15).left() - 2, cell(15).center().y());
        EXPECT_GT(std::abs(halo.lightness() - bare.lightness()), 8) << c.name;
        // Days past the last selectable one are dimmed: their numbers stand out less.
        EXPECT_LT(gridStandOut(image, cell(28), bare) * 10, gridStandOut(image, cell(21), bare) * 8) << c.name;
    }
}

// The paging capsule's stand-in: 120 by 32 points.
class HeadControls : public QWidget {
public:
    QSize sizeHint() const override { return {120, 32}; }
};

// A month title with less room than its words shrinks (to 80 % at most) and is never drawn
// larger than the head's own size; with room it keeps that size.
TEST_F(ChromeDatePopover, AMonthTitleShortOfRoomShrinksInsteadOfGrowing)
{
    const QFont natural = TevFontMemo::system(14, TevFontMemo::Weight::semibold);
    const QString title = QStringLiteral("December 2026");
    const double wide = QFontMetricsF(natural).horizontalAdvance(title);
    for (const double room : {wide + 40, wide * 0.9}) {
        SCOPED_TRACE(room);
        auto* controls = new HeadControls;
        MacDatePopoverMonthHead head(controls);
        head.setTitles(title, {title});
        head.resize(int(room) + 8 + 120, 32);
        head.show();
        QApplication::processEvents();
        ASSERT_TRUE(head.isOneLine());
        QLabel* label = head.titleLabel();
        EXPECT_LE(label->font().pointSizeF(), natural.pointSizeF());
        EXPECT_GE(label->font().pointSizeF(), natural.pointSizeF() * 0.8 - 0.01);
        EXPECT_LE(label->sizeHint().width(), label->width()) << "the title is cut";
        EXPECT_LE(label->geometry().right(), controls->geometry().left());
    }
}

} // namespace ChromeDatePopoverTests
