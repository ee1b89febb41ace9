// The quit guard: which editors hold unsaved words, which presses beside a sheet close it, and
// the quit decision and sequence over real sheet overlays.

#include "TevMac/App/MacQuitRule.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacThemedStyle.h"
#include "TevMac/Kit/PlannerTrail.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "tests/App/RootTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace RootQuitTests {
using namespace tev;

TEST(RootQuitRule, HoldsUnsavedWords)
{
    struct Case {
        bool isNew;
        QStringList texts;
        bool changed;
        bool holds;
    };
    const QList<Case> cases {
        {true, {QStringLiteral("  \n\t"), QString()}, true, false}, // blanks only, even when changed
        {true, {QString(), QStringLiteral(" a")}, false, true},    // a letter, even unchanged
        {true, {}, true, false},
        {false, {QStringLiteral("Name"), QStringLiteral("Notes")}, false, false},
        {false, {}, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacQuitRule::holdsUnsavedWords(c.isNew, c.texts, c.changed), c.holds) << c.texts.join('|').toStdString();
}

TEST(RootQuitRule, PressCloses)
{
    MacQuitRule::Press base;
    base.clickCount = 1;
    base.sinceSheetOpened = 0.6;
    base.doubleClickInterval = 0.5;
    base.point = {300, 300};
    base.windowSize = {800, 600};
    base.contentLayoutRect = {0, 28, 800, 572};
    base.isResizable = false;
    struct Case {
        const char* name;
        std::function<void(MacQuitRule::Press&)> change;
        bool closes;
    };
    const QList<Case> cases {
        {"plain late click", [](MacQuitRule::Press&) {}, true},
        {"double click", [](MacQuitRule::Press& p) { p.clickCount = 2; }, false},
        {"0.1 s after opening", [](MacQuitRule::Press& p) { p.sinceSheetOpened = 0.1; }, false},
        {"exactly the interval", [](MacQuitRule::Press& p) { p.sinceSheetOpened = 0.5; }, false},
        {"title bar", [](MacQuitRule::Press& p) { p.point = {300, 10}; }, false},
        {"on a window button", [](MacQuitRule::Press& p) { p.buttonFrames = {QRectF(290, 290, 20, 20)}; }, false},
        {"resizable, 5 from the left", [](MacQuitRule::Press& p) { p.isResizable = true; p.point = {5, 300}; }, false},
        {"resizable, 13 in", [](MacQuitRule::Press& p) { p.isResizable = true; p.point = {13, 300}; }, true},
        {"resizable, 12 in (edge inside)", [](MacQuitRule::Press& p) { p.isResizable = true; p.point = {12, 300}; }, true},
        {"resizable, 788 (far edge outside)", [](MacQuitRule::Press& p) { p.isResizable = true; p.point = {788, 300}; }, false},
        {"another window is key", [](MacQuitRule::Press& p) { p.cameForward = true; }, false},
        {"the press that activated the app", [](MacQuitRule::Press& p) { p.activatedApp = true; }, false},
    };
    for (const Case& c : cases) {
        MacQuitRule::Press press = base;
        c.change(press);
        EXPECT_EQ(MacQuitRule::pressCloses(press), c.closes) << c.name;
    }
}

// A guard on a stepped clock whose beeps, asks, exits and ticks are counted.
struct QuitFixture : ::testing::Test {
    MacQuitSheets guard;
    double clock = 100;
    int beeps = 0;
    int asks = 0;
    bool answer = false;
    int exits = 0;
    QList<std::function<void()>> ticks;
    QWidget window;

    QuitFixture()
    {
        MacQuitSheets::setShared(&guard);
        guard.now = [this] { return clock; };
        guard.appIsActive = [] { return true; };
        guard.beep = [this] { ++beeps; };
        guard.confirmQuitWithoutSaving = [this] {
            ++asks;
            return answer;
        };
        guard.terminate = [this] {
            ++exits;
            return true;
        };
        guard.scheduleTick = [this](std::function<void()> tick) { ticks.append(std::move(tick)); };
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~QuitFixture() override { MacQuitSheets::setShared(nullptr); }

    static MacSheet* card()
    {
        return new MacSheet(MacSheetWidth::standard(), QStringLiteral("Card"), std::nullopt, new QWidget, nullptr);
    }
    QWidget* overlayOf(const QUuid& id) const
    {
        for (QWidget* overlay : MacQuitSheets::attachedSheets())
            if (macSheetID(overlay) == id)
                return overlay;
        return nullptr;
    }
    // Runs the queued ticks until none is left; returns how many ran.
    int runTicks()
    {
        int ran = 0;
        while (!ticks.isEmpty()) {
            ticks.takeFirst()();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ++ran;
        }
        return ran;
    }
};

TEST_F(QuitFixture, ScrimClickClosesUnlessTheSheetHoldsUnsavedWords)
{
    int dismissed = 0;
    const QUuid id = presentMacSheet(&window, card(), true, [&] { ++dismissed; });
    QWidget* overlay = overlayOf(id);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(guard.isRegistered(id));
    EXPECT_TRUE(guard.isWatching());

    // The click that opened it (within the double-click interval) never closes.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(40, 300));
    EXPECT_TRUE(overlay->isVisible());

    clock += 1;
    QWidget* inside = overlay->findChild<MacSheet*>();
    macHoldsUnsavedWords(inside, true);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(40, 300));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(dismissed, 0);

    macHoldsUnsavedWords(inside, false);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(40, 300));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(guard.isRegistered(id));
    EXPECT_FALSE(guard.isUnsaved(id));

    // Outside any registered sheet the mark changes nothing; a new sheet gets a new id.
    macHoldsUnsavedWords(&window, true);
    const QUuid again = presentMacSheet(&window, card(), false);
    EXPECT_NE(again, id);
    clock += 1;
    QTest::mouseClick(overlayOf(again), Qt::LeftButton, {}, QPoint(40, 300));
    EXPECT_TRUE(overlayOf(again)->isVisible()); // not click-away
}

TEST_F(QuitFixture, NothingOpenQuitsAtTheFirstCheck)
{
    guard.quitCommand();
    EXPECT_EQ(asks, 0);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(ticks.isEmpty());
    EXPECT_TRUE(guard.isQuitting()); // the exit returned: only a refusal drops it
}

TEST_F(QuitFixture, AQuietSheetClosesAndTheQuitFollows)
{
    int dismissed = 0;
    presentMacSheet(&window, card(), false, [&] { ++dismissed; });
    int changes = 0;
    QObject::connect(&guard, &MacQuitSheets::quitStateChanged, [&] { ++changes; });
    guard.quitCommand();
    EXPECT_EQ(asks, 0);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(changes, 1);
    // An overlay leaves its window at once: the first check is clear.
    EXPECT_EQ(runTicks(), 0);
    EXPECT_EQ(exits, 1);
}

TEST_F(QuitFixture, ASheetLeavingLateGetsOneMoreClearTick)
{
    auto* overlay = new QWidget(&window);
    overlay->setProperty(macSheetOverlayProperty, true);
    overlay->show();
    const QUuid id = guard.registerSheet(overlay, [] {}, false);
    guard.quitCommand();
    ASSERT_EQ(ticks.size(), 1);
    overlay->hide();
    guard.forget(id);
    EXPECT_EQ(runTicks(), 2); // the clear check after a busy one waits one tick more
    EXPECT_EQ(exits, 1);
}

TEST_F(QuitFixture, UnsavedWordsAsk)
{
    const QUuid id = presentMacSheet(&window, card(), false);
    guard.setUnsaved(id, true);
    answer = false;
    guard.quitCommand();
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(overlayOf(id)->isVisible());
    EXPECT_FALSE(guard.isQuitting());

    answer = true;
    guard.quitCommand();
    EXPECT_EQ(asks, 2);
    runTicks();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(overlayOf(id), nullptr);
}

TEST_F(QuitFixture, WordsTheLockKeepsAskWithNoSheetOpen)
{
    guard.lockKeepsWords = [] { return true; };
    guard.quitCommand();
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(exits, 0);
}

TEST_F(QuitFixture, AStrayOverlayOrAMessageBoxBeeps)
{
    auto* stray = new QWidget(&window);
    stray->setProperty(macSheetOverlayProperty, true);
    stray->show();
    guard.quitCommand();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(exits, 0);
    delete stray;

    QMessageBox box(QMessageBox::Information, QStringLiteral("Hi"), QStringLiteral("Hi"));
    box.show();
    const QUuid id = presentMacSheet(&window, card(), false);
    guard.setUnsaved(id, true);
    guard.quitCommand();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(asks, 0); // the beep wins over the ask
    EXPECT_EQ(exits, 0);
}

TEST_F(QuitFixture, ASheetThatNeverLeavesHoldsTheExitAtMostFortyTicks)
{
    // A registered sheet whose dismissal does nothing.
    auto* overlay = new QWidget(&window);
    overlay->setProperty(macSheetOverlayProperty, true);
    overlay->show();
    guard.registerSheet(overlay, [] {}, false);
    guard.quitCommand();
    EXPECT_EQ(runTicks(), 40);
    EXPECT_EQ(exits, 1);
}

TEST_F(QuitFixture, ARefusedExitEndsTheQuit)
{
    guard.terminate = [] { return false; };
    guard.quitCommand();
    EXPECT_FALSE(guard.isQuitting());
}

// Presses `key` into the ask once it is up, through its window, as a person would.
void rootQuitPressInAsk(QKeyCombination key)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, key] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || !box->windowHandle())
            return;
        poll->stop();
        poll->deleteLater();
        QTest::keyClick(box->windowHandle(), key.key(), key.keyboardModifiers());
    });
    poll->start();
}

TEST(RootQuitConfirmation, CtrlQInsideTheAskQuitsAnyway)
{
    rootQuitPressInAsk(Qt::CTRL | Qt::Key_Q);
    EXPECT_TRUE(MacQuitSheets::runConfirmation());
    rootQuitPressInAsk(QKeyCombination(Qt::Key_Escape));
    EXPECT_FALSE(MacQuitSheets::runConfirmation());
}

// The ask stands over the window in front, window-modal, as the app's other confirmations do:
// it then takes that window's appearance (here dark while the system's is whatever it is),
// with Cancel the default and the Escape answer.
TEST(RootQuitConfirmation, AsksOverTheWindowInFrontInItsAppearance)
{
    QWidget window;
    window.setProperty(macWindowBandProperty, true);
    ColorSchemeKey::set(&window, ColorScheme::dark);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    std::optional<ColorScheme> scheme;
    QString defaultText, escapeText;
    bool plainIcon = false;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle())
            return;
        poll->stop();
        poll->deleteLater();
        parent = box->parentWidget();
        modality = box->windowModality();
        scheme = ColorSchemeKey::read(box);
        plainIcon = box->icon() == QMessageBox::NoIcon;
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        escapeText = box->escapeButton() ? qobject_cast<QAbstractButton*>(box->escapeButton())->text() : QString();
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    });
    poll->start();
    EXPECT_FALSE(MacQuitSheets::runConfirmation());
    EXPECT_EQ(parent, &window);
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(scheme, ColorScheme::dark);
    EXPECT_TRUE(plainIcon);
    EXPECT_EQ(defaultText, QStringLiteral("Cancel"));
    EXPECT_EQ(escapeText, QStringLiteral("Cancel"));
}

// However a sheet goes, the analytics screens recorded inside it leave the screen trail.
struct QuitTrailFixture : roottest::RootAppFixture {};

TEST_F(QuitTrailFixture, AClosedSheetEndsItsAnalyticsScreens)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    ScreenTrail& screens = app->services().plannerTrail().screens();
    const auto card = [] { return new MacSheet(MacSheetWidth::standard(), QStringLiteral("Card"), std::nullopt, new QWidget, nullptr); };

    const QUuid first = presentMacSheet(&window, card(), false);
    const QUuid second = presentMacSheet(&window, card(), false);
    screens.opened(QStringLiteral("new_todo"), Uuid::create(), first);
    screens.opened(QStringLiteral("settings"), Uuid::create(), second);
    screens.opened(QStringLiteral("habit_page"), Uuid::create());
    ASSERT_EQ(screens.entries().size(), 3u);

    MacQuitSheets::shared()->dismissAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(screens.entries().size(), 1u);
    EXPECT_EQ(screens.entries().front().second, QStringLiteral("habit_page"));
}

} // namespace RootQuitTests

namespace RootQuitTests {
using namespace tev;

// A pop-up card presented by an area below the app (through the kit's presenter, closed by its
// own close act): a quit with the card quiet closes it and exits at once; with unsaved words
// reported by its sheet it asks, and a Cancel keeps both the card and the program.
TEST_F(QuitFixture, KitPresentedCardsHoldAQuitOnlyWithUnsavedWords)
{
    int closes = 0;
    MacSheet* sheet = card();
    QPointer<MacSheetOverlay> overlay;
    MacSheetPresentation presentation;
    presentation.clickAwayCloses = true;
    presentation.close = [&] {
        ++closes;
        if (overlay)
            overlay->dismiss();
    };
    overlay = macPresentSheet(&window, sheet, presentation);
    EXPECT_TRUE(guard.isRegistered(macSheetID(overlay)));

    sheet->setHoldsUnsavedWords(true);
    guard.quitCommand();
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(overlay && overlay->isVisible());

    sheet->setHoldsUnsavedWords(false);
    guard.quitCommand();
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(closes, 1);
    runTicks();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(guard.registeredCount(), 0);
}

} // namespace RootQuitTests
