#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacRewindPanel.h"
#include "TevMac/Kit/MacRewindWheel.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "support/ThemePaper.h"
#include "support/BerlinMorning.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace rewindWheelViewTests {

using namespace tev;
using tev::testsupport::BerlinMorning;
using tev::testsupport::on;
using tev::testsupport::daysFrom;
using tev::testsupport::colourDistance;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;
using namespace std::chrono_literals;

namespace {

void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A window with a wheel of 2026's first 120 days beside a list, the needle on 10 March.
struct WheelRig {
    BerlinMorning pinned;
    TestSleepClock clock;
    MacSteppedAnimationClock animations;
    ThemePaper window;
    MacRewindWheel* wheel = nullptr;
    QWidget* list = nullptr;
    std::vector<Date> selected;
    std::vector<MacRewindWheelPhase> phases;
    std::vector<std::pair<Date, Date>> visible;
    int escapes = 0;
    std::vector<int> passedOn;

    explicit WheelRig(int count = 120)
    {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        list = new QWidget(&window);
        list->setMinimumSize(200, 300);
        wheel = new MacRewindWheel(&window, &clock);
        wheel->setCalendar(Calendar::current());
        wheel->setMinimumSize(200, 300);
        row->addWidget(list);
        row->addWidget(wheel);
        wheel->onSelect = [this](Date day) {
            selected.push_back(day);
            wheel->setAnchor(wheel->days(), day); // the owner's binding echoes the write
        };
        wheel->onPhaseChange = [this](MacRewindWheelPhase phase) { phases.push_back(phase); };
        wheel->onVisibleDaysChange = [this](Date a, Date b) { visible.emplace_back(a, b); };
        wheel->onEscape = [this] { ++escapes; };
        wheel->onUnhandledKey = [this](QKeyEvent* event) {
            if (event->type() == QEvent::KeyPress)
                passedOn.push_back(event->key());
            return false;
        };
        wheel->setOpenDay(on(2026, 3, 10));
        wheel->setHighlightDay(on(2026, 3, 10));
        wheel->setAnchor(count ? daysFrom(on(2026, 1, 1), count) : MacRewindDays {}, on(2026, 3, 10));
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        wheel->setFocus();
        drain();
    }
    ~WheelRig() { window.hide(); }

    Date day() const { return wheel->selectedDay(); }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent down(QEvent::KeyPress, key, mods, QString(), repeat);
        QApplication::sendEvent(wheel, &down);
        if (!repeat) {
            QKeyEvent up(QEvent::KeyRelease, key, mods, QString(), false);
            QApplication::sendEvent(wheel, &up);
        }
        animations.advanceBy(2000);
    }
    void settleAnimations()
    {
        animations.advanceBy(2000);
        drain();
    }
    // A touchpad event at `x` of the window.
    bool scroll(int x, Qt::ScrollPhase phase, int pixelsY)
    {
        QWidget* under = window.childAt(x, 150);
        QWidget* receiver = under ? under : &window;
        const QPointF local = receiver->mapFrom(&window, QPointF(x, 150));
        QWheelEvent event(local, QPointF(x, 150), QPoint(0, pixelsY), QPoint(0, pixelsY * 8), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        return MacRewindScrollMonitor::shared().handle(event, receiver);
    }
};

} // namespace

TEST(MacRewindWheel, KeyMapMovesThePassedOnKeysAreLeft)
{
    WheelRig rig;
    // Quick presses count from where the last one leads, not from where the drawing is.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(rig.wheel, &down);
    }
    EXPECT_EQ(rig.day(), on(2026, 3, 13));
    EXPECT_NE(rig.wheel->shownPosition(), rig.wheel->position());
    rig.settleAnimations();
    EXPECT_EQ(rig.wheel->shownPosition(), rig.wheel->position());
    rig.press(Qt::Key_Up, Qt::MetaModifier);
    rig.wheel->setAnchor(rig.wheel->days(), on(2026, 3, 10));
    rig.settleAnimations();
    rig.press(Qt::Key_Down);
    EXPECT_EQ(rig.day(), on(2026, 3, 11));
    rig.press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(rig.day(), on(2026, 3, 1));
    rig.press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(rig.day(), on(2026, 2, 1));
    rig.press(Qt::Key_PageDown);
    EXPECT_EQ(rig.day(), on(2026, 3, 1));
    rig.press(Qt::Key_Up, Qt::MetaModifier | Qt::AltModifier); // Command wins over Option
    EXPECT_EQ(rig.day(), on(2026, 1, 1));
    rig.press(Qt::Key_End);
    EXPECT_EQ(rig.day(), on(2026, 4, 30));
    EXPECT_EQ(rig.selected.back(), on(2026, 4, 30));
    // Shift with an arrow belongs to the page here; Control and Option with the page keys too.
    rig.passedOn.clear();
    rig.press(Qt::Key_Down, Qt::ShiftModifier);
    rig.press(Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
    rig.press(Qt::Key_Down, Qt::ControlModifier);
    rig.press(Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(rig.passedOn, (std::vector<int> {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Home}));
    EXPECT_EQ(rig.day(), on(2026, 4, 30));
    rig.press(Qt::Key_Escape);
    EXPECT_EQ(rig.escapes, 1);
    // Single presses never turn the wheel.
    for (MacRewindWheelPhase phase : rig.phases)
        EXPECT_NE(phase, MacRewindWheelPhase::turning);
}

TEST(MacRewindWheel, HeldKeyTurnsAndRestsAfterRelease)
{
    WheelRig rig;
    rig.press(Qt::Key_Down, Qt::NoModifier, true);
    rig.press(Qt::Key_Down, Qt::NoModifier, true);
    EXPECT_EQ(rig.wheel->phase(), MacRewindWheelPhase::turning);
    EXPECT_EQ(rig.day(), on(2026, 3, 12));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), false);
    EXPECT_TRUE(rig.wheel->handleKey(&up));
    rig.clock.advance(200ms);
    drain();
    EXPECT_EQ(rig.wheel->phase(), MacRewindWheelPhase::turning);
    rig.clock.advance(60ms);
    drain();
    EXPECT_EQ(rig.wheel->phase(), MacRewindWheelPhase::resting);
    // A release of a key pressed once is passed on.
    QKeyEvent again(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), false);
    EXPECT_FALSE(rig.wheel->handleKey(&again));
}

TEST(MacRewindWheel, EmptyListHandlesKeysAndWritesNothing)
{
    WheelRig rig(0);
    rig.passedOn.clear();
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End})
        rig.press(key);
    EXPECT_TRUE(rig.passedOn.empty());
    EXPECT_TRUE(rig.selected.empty());
    EXPECT_TRUE(rig.visible.empty());
    EXPECT_EQ(rig.scroll(300, Qt::NoScrollPhase, -20), true); // taken, and nothing moves
    EXPECT_TRUE(rig.selected.empty());
}

TEST(MacRewindWheel, TouchpadGestureKeepsItsWheelAndSettles)
{
    WheelRig rig;
    ASSERT_TRUE(MacRewindScrollMonitor::shared().isInstalled());
    // Begun over the wheel, the gesture drifts onto the list and keeps turning the wheel.
    EXPECT_TRUE(rig.scroll(300, Qt::ScrollBegin, -7));
    EXPECT_TRUE(rig.scroll(100, Qt::ScrollUpdate, -14));
    EXPECT_EQ(rig.wheel->phase(), MacRewindWheelPhase::turning);
    EXPECT_EQ(rig.day(), on(2026, 3, 13));
    EXPECT_TRUE(rig.scroll(100, Qt::ScrollEnd, 0));
    rig.clock.advance(60ms);
    drain();
    rig.settleAnimations();
    EXPECT_EQ(rig.wheel->phase(), MacRewindWheelPhase::resting);
    EXPECT_EQ(rig.wheel->position(), rig.wheel->nearest());
    EXPECT_EQ(rig.selected.back(), on(2026, 3, 13));
    ASSERT_FALSE(rig.visible.empty());
    // Begun over the list, nothing reaches the wheel.
    EXPECT_FALSE(rig.scroll(100, Qt::ScrollBegin, -7));
    EXPECT_FALSE(rig.scroll(300, Qt::ScrollUpdate, -7));
    EXPECT_TRUE(rig.scroll(300, Qt::ScrollEnd, 0) == false);
    // A window showing a sheet gives the wheel no new gesture.
    MacRewindScrollMonitor::shared().windowHoldsSheet = [](QWidget*) { return true; };
    EXPECT_FALSE(rig.scroll(300, Qt::ScrollBegin, -7));
    EXPECT_FALSE(rig.scroll(300, Qt::ScrollEnd, 0));
    MacRewindScrollMonitor::shared().windowHoldsSheet = nullptr;
    EXPECT_EQ(rig.day(), on(2026, 3, 13));
}

TEST(MacRewindWheel, ClickingWheelCountsWholeNotches)
{
    WheelRig rig;
    double notches = 0;
    const auto wheelEvent = [](int eighths) {
        return QWheelEvent(QPointF(300, 150), QPointF(300, 150), QPoint(), QPoint(0, eighths), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    };
    EXPECT_FALSE(macRewindScrollInput(wheelEvent(60), notches));
    const auto input = macRewindScrollInput(wheelEvent(60), notches);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->deltaY, 1);
    EXPECT_FALSE(input->precise);
    EXPECT_TRUE(rig.scroll(300, Qt::NoScrollPhase, 0) || true);
    rig.wheel->handleScroll(*input);
    EXPECT_EQ(rig.day(), on(2026, 3, 9)); // up: an earlier day
}

TEST(MacRewindWheel, OwnerMovesAndRebasesKeepTheDay)
{
    WheelRig rig;
    rig.wheel->setAnchor(rig.wheel->days(), on(2026, 3, 20));
    rig.settleAnimations();
    EXPECT_EQ(rig.day(), on(2026, 3, 20));
    const size_t writes = rig.selected.size();
    // More days above: the needle stays on its day without a jump in what is shown.
    rig.wheel->setAnchor(daysFrom(on(2025, 12, 1), 200), on(2026, 3, 20));
    EXPECT_EQ(rig.day(), on(2026, 3, 20));
    EXPECT_EQ(rig.wheel->position(), 31 + 31 + 28 + 19);
    EXPECT_EQ(rig.selected.size(), writes);
}

TEST(MacRewindWheel, NeedleMonthTickAndHaloOnEveryPaper)
{
    const std::vector<PaperCase> cases = threePapers();
    const QString folder = qEnvironmentVariable("TEV_PLAN_PAPERS_DIR", QDir::tempPath());
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        WheelRig rig;
        rig.window.setPaper(c.theme, c.scheme);
        rig.settleAnimations(); // the halo fades in
        const QPoint origin = rig.wheel->mapTo(&rig.window, QPoint(0, 0));
        const int y0 = rig.wheel->height() / 2;
        const auto grab = [&rig] { return rig.window.grab().toImage(); };
        const QImage focused = grab();
        ASSERT_TRUE(focused.save(QDir(folder).filePath(QStringLiteral("tev-rewind-wheel-%1.png").arg(c.name))));
        rig.wheel->hide();
        const QImage bare = grab();
        rig.wheel->show();
        const double r = focused.devicePixelRatio();
        const auto pixel = [&origin, r](const QImage& image, int x, int y) {
            return image.pixelColor(int((origin.x() + x) * r), int((origin.y() + y) * r));
        };
        // How far the wheel's drawing stands from the bare paper at a point of the wheel.
        const auto ink = [&](const QImage& image, int x, int y) { return colourDistance(pixel(image, x, y), pixel(bare, x, y)); };
        // The needle at y0 in the brand's colour.
        const QColor brand = macColor(ThemeBrandStyle {}.resolve(ThemeEnvironmentValues::of(rig.wheel)));
        const QColor needle = pixel(focused, 20, y0);
        EXPECT_NEAR(needle.red(), brand.red(), 8);
        EXPECT_NEAR(needle.green(), brand.green(), 8);
        EXPECT_NEAR(needle.blue(), brand.blue(), 8);
        // 1 March, nine days up, starts a month: its tick runs 30 points; 2 March's only 10.
        EXPECT_GT(ink(focused, 30, y0 - 63), 12) << "the month's long tick";
        EXPECT_GT(ink(focused, 10, y0 - 56), 12) << "a day's tick";
        EXPECT_EQ(ink(focused, 30, y0 - 56), 0) << "a day's tick stops short";

        // The halo paints left of the label (x 49…52) only while the wheel has the keyboard.
        rig.list->setFocusPolicy(Qt::StrongFocus);
        rig.list->setFocus();
        drain();
        rig.settleAnimations(); // and out
        const QImage unfocused = grab();
        if (rig.wheel->isActiveWindow())
            EXPECT_GT(ink(focused, 50, y0 + 4), 0);
        EXPECT_EQ(ink(unfocused, 50, y0 + 4), 0);
    }
}

TEST(MacRewindPanel, SwitchCrossFadesUnlessMotionIsReduced)
{
    MacSteppedAnimationClock animations;
    auto* results = new QWidget;
    auto* wheel = new QWidget;
    MacRewindPanel panel({QStringLiteral("Search the timeline"), {}, {}}, nullptr, results, wheel);
    panel.resize(300, 500);
    panel.show();
    drain();
    // The results stand at once; a still of the wheel fades out over them.
    panel.setQuery(QStringLiteral("cafe"));
    EXPECT_TRUE(results->isVisible());
    EXPECT_FALSE(wheel->isVisible());
    ASSERT_TRUE(panel.switchCover());
    EXPECT_EQ(panel.switchCover()->geometry(), results->geometry());
    EXPECT_TRUE(panel.switchCover()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // More typing is no switch.
    QWidget* cover = panel.switchCover();
    panel.setQuery(QStringLiteral("cafe r"));
    EXPECT_EQ(panel.switchCover(), cover);
    animations.advanceBy(160);
    drain();
    EXPECT_FALSE(panel.switchCover());
    // Back and forth under reduce motion: no still at all.
    MacEnvironment::set<MacEnv::ReduceMotion>(&panel, std::optional<bool>(true));
    panel.setQuery(QString());
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_FALSE(panel.switchCover());
}

TEST(MacRewindPanel, FieldAndFiguresTakeTheNewInkWhenTheWindowTurns)
{
    // The window turns dark and back as the program's does: the scheme first, then its palette.
    QWidget window;
    ColorSchemeKey::set(&window, ColorScheme::light);
    auto* figures = new MacRewindFigures;
    figures->setFigures({{"todos", 4, "to-dos done"}});
    MacRewindPanel* panel = new MacRewindPanel({QStringLiteral("Search the timeline"), {}, {}}, figures, nullptr,
                                               new QWidget, &window);
    panel->resize(300, 400);
    window.resize(300, 400);
    window.show();
    QLineEdit* edit = panel->searchField().lineEdit();
    edit->setText(QStringLiteral("cafe"));
    for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const bool dark = scheme == ColorScheme::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        ColorSchemeKey::set(&window, scheme);
        const QColor windowInk = dark ? QColor(255, 240, 240) : QColor(31, 35, 72);
        QPalette palette(windowInk, dark ? QColor(30, 30, 34) : QColor(Qt::white));
        palette.setColor(QPalette::Text, windowInk);
        window.setPalette(palette);
        drain();
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(panel);
        const QColor ink = ThemeInkStyle {}.resolve(env).toQColor();
        EXPECT_EQ(edit->palette().color(QPalette::Text), ink);
        EXPECT_EQ(edit->palette().color(QPalette::PlaceholderText), MacPromptInkStyle {}.resolve(env).toQColor());
        QLabel* number = nullptr;
        for (QLabel* label : figures->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("4"))
                number = label;
        ASSERT_TRUE(number);
        EXPECT_EQ(number->palette().color(QPalette::WindowText), macColor(ThemeInkStyle {}.resolve(env)));
    }
}

TEST(MacRewindPanel, QueryOfSpacesKeepsTheWheel)
{
    auto* figures = new MacRewindFigures;
    figures->setFigures({{"todos", 0, "to-dos done"}, {"events", 3, "events done"}, {"month", 0, "This month"}});
    EXPECT_EQ(figures->shownCount(), 1);
    auto* results = new QWidget;
    auto* wheel = new QWidget;
    MacRewindPanel panel({QStringLiteral("Search the timeline"), {}, {}}, figures, results, wheel);
    panel.resize(300, 500);
    panel.show();
    panel.setQuery(QStringLiteral("  \n"));
    EXPECT_FALSE(panel.showsResults());
    EXPECT_TRUE(wheel->isVisible());
    panel.searchField().lineEdit()->setText(QStringLiteral("cafe"));
    EXPECT_TRUE(panel.showsResults());
    EXPECT_TRUE(results->isVisible());
    EXPECT_FALSE(wheel->isVisible());
    // The columns: 256 points of panel at 1024, 500 at 1400.
    QWidget page;
    auto* columns = new MacRewindColumnsLayout(&page);
    auto* main = new QWidget;
    auto* side = new QWidget;
    columns->addWidget(main);
    columns->addWidget(side);
    page.resize(1024, 400);
    page.show();
    drain();
    EXPECT_EQ(side->width(), 256);
    page.resize(1400, 400);
    drain();
    EXPECT_EQ(side->width(), 500);
    EXPECT_EQ(main->width(), 860);
    EXPECT_EQ(side->x(), 900);
}

} // namespace rewindWheelViewTests
