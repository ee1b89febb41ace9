// The weekday picker (its layout, cursor, clicks and keys) and the run mark (its width and
// its roll), with grabs checked at chosen pixels on light, dark and gradient papers.
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacHabitDaysLayout.h"
#include "TevMac/Kit/MacHabitDaysPicker.h"
#include "TevMac/Kit/MacHabitRunMark.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPills.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "support/ThemePaper.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace KitHabitMarksTests {
using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

// A theme's paper behind whatever it holds.
class HabitPaper : public ThemePaper {
public:
    HabitPaper(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        page = new QVBoxLayout(this);
        page->setContentsMargins(24, 24, 24, 24);
    }
    QVBoxLayout* page;
};

const std::vector<PaperCase> papers = threePapers();

bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString grabPath(const QString& name) { return QDir(qEnvironmentVariable("TEV_HABIT_GRABS_DIR", QDir::tempPath())).filePath(name); }

// A picker over a set held here, as the owner holds it.
struct PickerHost {
    std::set<int> chosen;
    int writes = 0;
    std::unique_ptr<MacHabitDaysPicker> picker;

    explicit PickerHost(std::set<int> start = {}, MacHabitDaysPicker::Options options = {432, 36, true}) : chosen(std::move(start))
    {
        MacHabitDaysPicker::Binding binding;
        binding.read = [this] { return chosen; };
        binding.write = [this](const std::set<int>& days) {
            chosen = days;
            ++writes;
        };
        picker = std::make_unique<MacHabitDaysPicker>(std::move(binding), options);
    }
    void key(int key, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(picker->keyCatcher(), &press);
    }
};

struct WeekStartScope {
    explicit WeekStartScope(const char* start) { appDefaults().set(QStringLiteral("TevWeekStart"), QString::fromLatin1(start)); }
    ~WeekStartScope() { appDefaults().set(QStringLiteral("TevWeekStart"), QStringLiteral("sunday")); }
};

TEST(HabitDaysLayout, WidthIsTheMeasureOrThePillsAndPillsHangNinePointsLeft)
{
    const auto days = [](double) { return 36.0; };
    using namespace MacHabitDaysGeometry;
    // Width max(measure, pills), never the room offered; height pills + spacing + days.
    EXPECT_EQ(size(432, 8, {QSizeF(250, 26), QSizeF(10, 10)}, days), QSizeF(432, 26 + 8 + 36));
    EXPECT_EQ(size(200, 8, {QSizeF(250, 26), QSizeF(10, 10)}, days), QSizeF(250, 70));
    EXPECT_EQ(size(432, 8, {QSizeF(250, 26)}, days), QSizeF());
    const QRectF bounds(10, 20, 432, 70);
    const auto lead = place(bounds, 8, true, {QSizeF(250, 26), QSizeF()}, days);
    ASSERT_EQ(lead.size(), 2u);
    EXPECT_EQ(lead[0], QRectF(1, 20, 250, 26));
    EXPECT_EQ(lead[1], QRectF(10, 54, 432, 36));
    const auto centred = place(bounds, 8, false, {QSizeF(250, 26), QSizeF()}, days);
    EXPECT_EQ(centred[0], QRectF(10 + 216 - 125, 20, 250, 26));
    EXPECT_TRUE(place(bounds, 8, true, {QSizeF(250, 26), QSizeF(), QSizeF()}, days).empty());

    PickerHost host;
    host.picker->adjustSize();
    host.picker->show();
    QApplication::processEvents();
    const QRect pills = host.picker->presetsRow()->geometry();
    const QRect row = host.picker->daysRow()->geometry();
    EXPECT_EQ(row.width(), 432);
    EXPECT_EQ(row.left() - pills.left(), 9);
    EXPECT_EQ(row.top() - pills.bottom() - 1, 8);
    EXPECT_EQ(host.picker->chips().front()->height(), 36) << host.picker->daysRow()->height() << " "
        << host.picker->chips().front()->isVisible() << " " << host.picker->chips().front()->width() << " "
        << host.picker->daysRow()->layout()->count() << " " << host.picker->chips().front()->sizeHint().height();
}

TEST(HabitDaysCursor, UpDownAndEnds)
{
    const struct {
        int day;
        int preset;
    } ups[] = {{0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}};
    for (const auto& c : ups) {
        MacHabitDaysCursor cursor{c.day, std::nullopt};
        cursor.up();
        EXPECT_EQ(cursor.preset, c.preset) << c.day;
        cursor.up(); // already in the presets row
        EXPECT_EQ(cursor.preset, c.preset);
        cursor.down();
        EXPECT_EQ(cursor, (MacHabitDaysCursor{c.day, std::nullopt})); // back to the same chip
    }
    MacHabitDaysCursor first{0, std::nullopt}, last{6, std::nullopt};
    first.left();
    last.right();
    EXPECT_EQ(first.day, 0);
    EXPECT_EQ(last.day, 6);
    MacHabitDaysCursor pills{3, 0};
    pills.left();
    EXPECT_EQ(pills.preset, 0);
    pills.right();
    pills.right();
    pills.right();
    EXPECT_EQ(pills, (MacHabitDaysCursor{3, 2}));
}

TEST(HabitDaysPicker, KeysMoveToggleAndApplyWithoutWritingAnEqualPreset)
{
    PickerHost host;
    host.picker->show();
    host.picker->keyCatcher()->setFocus();
    EXPECT_EQ(host.picker->accessibleName(), QStringLiteral("Which days?"));
    for (int i = 0; i < 6; ++i)
        host.key(Qt::Key_Right);
    host.key(Qt::Key_Right); // no wrap
    EXPECT_EQ(host.picker->cursor(), (MacHabitDaysCursor{6, std::nullopt}));
    host.key(Qt::Key_Space);
    EXPECT_EQ(host.chosen, (std::set<int>{7})); // weeks from Sunday: the last chip is Saturday
    host.key(Qt::Key_Space, true);               // a held key acts once
    EXPECT_EQ(host.writes, 1);
    host.key(Qt::Key_Up);
    EXPECT_EQ(host.picker->cursor().preset, 2); // "Weekends"
    host.key(Qt::Key_Left);
    host.key(Qt::Key_Return);
    EXPECT_EQ(host.chosen, (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(host.picker->accessibleName(), QStringLiteral("On weekdays"));
    host.key(Qt::Key_Space); // the same preset again writes nothing
    host.picker->pills()[1]->click();
    EXPECT_EQ(host.writes, 2);
    host.key(Qt::Key_Down);
    EXPECT_EQ(host.picker->cursor(), (MacHabitDaysCursor{6, std::nullopt}));

    // Return in the weekday row goes on to the owner.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(host.picker->keyCatcher(), &ret);
    EXPECT_FALSE(ret.isAccepted());
    EXPECT_EQ(host.writes, 2);
    // A pill never looks chosen, even when the set is its days.
    for (MacPillWord* pill : host.picker->pills())
        EXPECT_FALSE(pill->isOn());
}

TEST(HabitDaysPicker, AChipClickMovesTheCursorAndTheKeyboardStaysOnTheCatcher)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    PickerHost host({2});
    host.picker->setParent(&window);
    column->addWidget(host.picker.get());
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    host.picker->keyCatcher()->setFocus();
    ASSERT_TRUE(host.picker->isFocused());
    host.key(Qt::Key_Up);
    MacHabitDayChip* wednesday = host.picker->chips()[3];
    EXPECT_EQ(wednesday->toolTip(), QStringLiteral("Wednesday"));
    QTest::mouseClick(wednesday, Qt::LeftButton, {}, wednesday->rect().center());
    EXPECT_EQ(host.picker->cursor(), (MacHabitDaysCursor{3, std::nullopt}));
    EXPECT_EQ(host.chosen, (std::set<int>{2, 4}));
    EXPECT_TRUE(host.picker->keyCatcher()->hasFocus());
    EXPECT_TRUE(wednesday->isChosen());
    QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(wednesday);
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->state().selected);
    EXPECT_EQ(chip->text(QAccessible::Name), QStringLiteral("Wednesday"));
    host.picker.release(); // owned by the window
}

TEST(HabitDaysPicker, WeekStartMondayPutsMondayFirst)
{
    WeekStartScope monday("monday");
    PickerHost host;
    ASSERT_EQ(host.picker->chips().size(), 7u);
    EXPECT_EQ(host.picker->chips().front()->weekday(), 2);
    EXPECT_EQ(host.picker->chips().back()->weekday(), 1);
    host.picker->moveCursor(6);
    host.key(Qt::Key_Space);
    EXPECT_EQ(host.chosen, (std::set<int>{1})); // index 6 is Sunday
}

TEST(HabitDaysPicker, ChosenChipsStandOnTheBrandColour)
{
    MacSteppedAnimationClock clock;
    for (const PaperCase& paper : papers) {
        SCOPED_TRACE(paper.name);
        HabitPaper sheet(paper.theme, paper.scheme);
        PickerHost host({2, 3});
        sheet.page->addWidget(host.picker.get());
        sheet.show();
        QApplication::processEvents();
        clock.advanceBy(400);
        const QImage image = sheet.grab().toImage();
        image.save(grabPath(QStringLiteral("tev-habit-days-%1.png").arg(QString::fromLatin1(paper.name))));
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(&sheet);
        const QColor brand = macColor(ThemeBrandStyle{}.resolve(env));
        for (MacHabitDayChip* chip : host.picker->chips()) {
            // Inside the chip, clear of its letter.
            const QPoint probe = chip->mapTo(&sheet, QPoint(3, chip->height() / 2));
            const QColor seen = image.pixelColor(probe);
            EXPECT_EQ(near(seen, brand, 6), chip->isChosen()) << chip->weekday() << " " << seen.name().toStdString();
        }
        host.picker.release();
    }
}

TEST(HabitRunMark, RunsOfOneAndTwoDigitsAreEquallyWideAndRightAligned)
{
    MacHabitRunMark seven(7), twelve(12), big(123), grouped(1234);
    EXPECT_EQ(seven.sizeHint(), twelve.sizeHint());
    EXPECT_GT(big.sizeHint().width(), twelve.sizeHint().width());
    EXPECT_EQ(grouped.text(), QLocale().toString(1234));

    for (const PaperCase& paper : papers) {
        SCOPED_TRACE(paper.name);
        HabitPaper sheet(paper.theme, paper.scheme);
        auto* a = new MacHabitRunMark(7);
        auto* b = new MacHabitRunMark(12);
        for (MacHabitRunMark* mark : {a, b}) {
            mark->setInk([](const QWidget* w) { return macColor(ThemeInkMetaStyle{}.resolve(ThemeEnvironmentValues::of(w))); });
            sheet.page->addWidget(mark, 0, Qt::AlignLeft);
        }
        sheet.show();
        QApplication::processEvents();
        const QImage image = sheet.grab().toImage();
        image.save(grabPath(QStringLiteral("tev-habit-run-marks-%1.png").arg(QString::fromLatin1(paper.name))));
        const QColor paperColor = image.pixelColor(2, 2);
        // The rightmost inked column of each mark: both end at the mark's trailing edge.
        const auto lastInk = [&](MacHabitRunMark* mark) {
            const QRect r(mark->mapTo(&sheet, QPoint()), mark->size());
            int last = -1;
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    if (!near(image.pixelColor(x, y), image.pixelColor(r.left() - 4, y), 40))
                        last = x - r.left();
            return last;
        };
        EXPECT_EQ(a->width(), b->width());
        EXPECT_NEAR(lastInk(a), lastInk(b), 1);
        EXPECT_GT(lastInk(a), a->width() - 4);
        // The flame is drawn in the ink given, not in a colour of its own.
        const QColor meta = macColor(ThemeInkMetaStyle{}.resolve(ThemeEnvironmentValues::of(&sheet)));
        const QPoint flameMiddle = a->mapTo(&sheet, QPoint(int(MacHabitRunMark::flameSide() / 2), a->height() / 2 + 1));
        EXPECT_FALSE(near(image.pixelColor(flameMiddle), paperColor, 8));
        // The ink's own alpha laid over the paper.
        const double alpha = meta.alphaF();
        const QColor laid = QColor::fromRgbF(float(meta.redF() * alpha + paperColor.redF() * (1 - alpha)),
                                             float(meta.greenF() * alpha + paperColor.greenF() * (1 - alpha)),
                                             float(meta.blueF() * alpha + paperColor.blueF() * (1 - alpha)));
        EXPECT_TRUE(near(image.pixelColor(flameMiddle), laid, 24))
            << image.pixelColor(flameMiddle).name().toStdString() << " " << laid.name().toStdString();
    }
}

TEST(HabitRunMark, DigitsRollOnASteppedClockAndChangeAtOnceUnderReduceMotion)
{
    MacSteppedAnimationClock clock;
    QWidget host;
    auto* mark = new MacHabitRunMark(4, &host);
    host.show();
    mark->setRun(5);
    EXPECT_TRUE(mark->isRolling());
    EXPECT_EQ(mark->text(), QStringLiteral("5"));
    clock.advanceBy(80);
    EXPECT_GT(mark->rollProgress(), 0.0);
    EXPECT_LT(mark->rollProgress(), 1.0);
    for (int i = 0; i < 100 && mark->isRolling(); ++i)
        clock.advanceBy(16);
    EXPECT_FALSE(mark->isRolling());
    EXPECT_EQ(mark->rollProgress(), 1.0);

    MacEnvironment::set<MacEnv::ReduceMotion>(&host, std::optional<bool>(true));
    mark->setRun(6);
    EXPECT_FALSE(mark->isRolling());
    EXPECT_EQ(mark->rollProgress(), 1.0);

    MacHabitRunMark hidden(4); // not on screen: no roll either
    hidden.setRun(5);
    EXPECT_FALSE(hidden.isRolling());
}

} // namespace KitHabitMarksTests
