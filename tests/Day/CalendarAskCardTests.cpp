#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Store/CalendarAccessPrompt.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "support/ThemePaper.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace CalendarAskCardTests {
using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

class CountingPrompt final : public CalendarAccessPrompt {
public:
    std::optional<QString> answer;
    int asked = 0;
    std::optional<QString> askForCalendarFolder(const QString& folder) override
    {
        ++asked;
        return answer ? std::optional<QString>(folder) : std::nullopt;
    }
};

// A page of a theme's paper holding a card, 10 points in from each side as its hosts place it.
class AskPage : public ThemePaper {
public:
    explicit AskPage(const AppTheme& theme = AppTheme::light(), ColorScheme scheme = ColorScheme::light)
        : ThemePaper(theme, scheme)
    {
        column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(0);
        resize(440, 200);
    }
    QVBoxLayout* column;
    QWidget* content = nullptr; // the host's content below the card
};

// The card over an in-memory calendar whose access is not yet answered, with a counting
// prompt, its own defaults and the stepped animation clock.
class AskCardTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath("defaults.json"));
    InMemoryCalendarStore store;
    CountingPrompt prompt;
    TestSleepClock sleepClock;
    MacSteppedAnimationClock clock;
    std::unique_ptr<EventKitManager> door;
    int settingsOpened = 0;
    int beeps = 0;

    AskCardTest()
    {
        store.setAccess(CalendarAccess::notDetermined);
        makeDoor();
        setMacCalendarAccessHooks({[this] { ++beeps; }, [this] { ++settingsOpened; }, {}});
    }
    ~AskCardTest() override { setMacCalendarAccessHooks({}); }

    void makeDoor()
    {
        EventKitManager::Dependencies deps;
        deps.store = &store;
        deps.defaults = defaults.get();
        deps.prompt = &prompt;
        deps.clock = &sleepClock;
        deps.currentAccount = [] { return std::optional<Uuid>(); };
        deps.configureStore = [this](const QString&, CalendarAccess access) { store.setAccess(access); };
        door.reset();
        door = std::make_unique<EventKitManager>(deps);
    }
    MacCalendarAskCard* place(AskPage& page, std::function<void()> onAccessChange = {})
    {
        auto* card = new MacCalendarAskCard(door.get(), defaults.get(), std::move(onAccessChange));
        page.column->addWidget(card);
        page.content = new QWidget;
        page.content->setFixedHeight(20);
        page.column->addWidget(page.content);
        page.column->addStretch(1);
        page.show();
        QApplication::processEvents();
        return card;
    }
    static std::vector<QAccessibleInterface*> readChildren(QAccessibleInterface* node)
    {
        std::vector<QAccessibleInterface*> out;
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i); child && !child->state().invisible)
                out.push_back(child);
        return out;
    }
};

TEST_F(AskCardTest, ShowsOnlyWhileAccessIsOpenAndNotPutAway)
{
    struct Case {
        const char* name;
        const char* answer; // stored permission; null: never answered
        bool dismissed;
        bool shows;
    };
    const Case cases[] = {
        {"open", nullptr, false, true},
        {"open, put away", nullptr, true, false},
        {"granted", "granted", false, false},
        {"refused", "denied", false, false},
        {"refused, put away", "denied", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->set(EventKitManager::accessKey, c.answer ? QVariant(QString::fromLatin1(c.answer)) : QVariant());
        defaults->set(QString::fromLatin1(MacCalendarAskCard::dismissedKey), c.dismissed ? QVariant(true) : QVariant());
        makeDoor();
        AskPage page;
        MacCalendarAskCard* card = place(page);
        EXPECT_EQ(card->isVisible(), c.shows);
        EXPECT_EQ(card->shows(), c.shows);
        EXPECT_EQ(page.content->y() == 10, !c.shows) << "no empty room where the card would be";
    }
}

TEST_F(AskCardTest, TwoQuickClicksAskOnceAndAnAnswerHidesTheCard)
{
    for (const bool grant : {true, false}) {
        SCOPED_TRACE(grant ? "granted" : "refused");
        defaults->removeObject(EventKitManager::accessKey);
        store.setAccess(CalendarAccess::notDetermined);
        makeDoor();
        prompt.asked = 0;
        prompt.answer = grant ? std::optional<QString>(dir.filePath("calendars")) : std::nullopt;
        settingsOpened = 0;
        int answered = 0;
        AskPage page;
        MacCalendarAskCard* card = place(page, [&answered] { ++answered; });
        ASSERT_TRUE(card->isVisible());

        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 20));
        EXPECT_TRUE(card->isAsking());
        QApplication::processEvents();
        EXPECT_EQ(prompt.asked, 1) << "one request for two clicks";
        EXPECT_EQ(answered, 1);
        EXPECT_FALSE(card->isAsking());
        EXPECT_EQ(door->authorizationStatus(), grant ? CalendarAccess::fullAccess : CalendarAccess::denied);
        EXPECT_FALSE(card->isVisible()) << "gone at once, whatever the answer";
        EXPECT_EQ(settingsOpened, 0) << "a refusal opens nothing";
    }
    // The keyboard asks as a click does.
    defaults->removeObject(EventKitManager::accessKey);
    makeDoor();
    prompt.asked = 0;
    AskPage page;
    MacCalendarAskCard* card = place(page);
    EXPECT_EQ(card->focusPolicy(), Qt::TabFocus);
    QTest::keyClick(card, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(prompt.asked, 1);
}

// The × on one card: it fades on this page's clock, and every other card goes on the same write.
class AskCardPutAway : public AskCardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AskCardPutAway, FadesAndEveryOtherCardGoesOnTheSameWrite)
{
    const bool reduced = GetParam();
    {
        AskPage page;
        MacEnvironment::set<MacEnv::ReduceMotion>(&page, std::optional<bool>(reduced));
        MacCalendarAskCard* card = place(page);
        // Another page's card, not on screen, and one on screen in another window.
        QWidget elsewhere;
        auto* hiddenCard = new MacCalendarAskCard(door.get(), defaults.get(), {}, &elsewhere);
        AskPage second;
        MacCalendarAskCard* secondCard = place(second);
        ASSERT_TRUE(card->isVisible() && secondCard->isVisible());

        card->dismissButton()->click();
        EXPECT_EQ(defaults->object(QString::fromLatin1(MacCalendarAskCard::dismissedKey)), QVariant(true));
        EXPECT_TRUE(hiddenCard->isHidden()) << "a card off screen goes at once";
        const int fadeMs = reduced ? 150 : 220;
        clock.advanceBy(fadeMs - 40);
        EXPECT_TRUE(card->isVisible()) << "still fading";
        EXPECT_GT(card->fadeOpacity(), 0.0);
        EXPECT_LT(card->fadeOpacity(), 0.5);
        clock.advanceBy(60);
        QApplication::processEvents();
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(page.content->y(), 10) << "the card's room is given back";
        clock.advanceBy(100); // the other window fades with its own motion setting
        EXPECT_FALSE(secondCard->isVisible());

        // A card made later stays away, though the access is still open.
        auto* later = new MacCalendarAskCard(door.get(), defaults.get(), {});
        page.column->insertWidget(0, later);
        QApplication::processEvents();
        EXPECT_FALSE(later->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Motion, AskCardPutAway, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Reduced" : "Full"; });

TEST_F(AskCardTest, ReadsAsOneButtonAndANotNowButton)
{
    AskPage page;
    MacCalendarAskCard* card = place(page);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), "Connect your calendar");
    EXPECT_EQ(node->text(QAccessible::Description), "Your events show up right here, and changes sync both ways.");
    const auto children = readChildren(node);
    ASSERT_EQ(children.size(), 1u) << "the words and the glyph are not read again";
    EXPECT_EQ(children[0]->role(), QAccessible::Button);
    EXPECT_EQ(children[0]->text(QAccessible::Name), "Not now");

    // Put away: out of the tree at once, while the picture still fades.
    card->putAway();
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(node->state().invisible);
}

TEST_F(AskCardTest, InkOnEveryPaperAndTheCrossBrightensWhenHovered)
{
    const std::vector<PaperCase> cases = threePapers();
    const QString folder = qEnvironmentVariable("TEV_ASK_CARD_DIR", QDir::tempPath());
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        AskPage page(c.theme, c.scheme);
        MacCalendarAskCard* card = place(page);
        QAbstractButton* cross = card->dismissButton();
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(card);
        const QColor surface = macColor(ThemeInkSurfaceStyle{}.resolve(env));
        const QColor glyph = macColor(ThemeInkStyle{}.resolve(ThemeEnvironmentValues::of(cross)));
        // How far a pixel has gone from the surface toward the glyph's colour (0 → 1).
        const auto share = [&](const QColor& pixel) {
            const double span = std::hypot(glyph.redF() - surface.redF(), glyph.greenF() - surface.greenF(),
                                           glyph.blueF() - surface.blueF());
            return ((pixel.redF() - surface.redF()) * (glyph.redF() - surface.redF())
                    + (pixel.greenF() - surface.greenF()) * (glyph.greenF() - surface.greenF())
                    + (pixel.blueF() - surface.blueF()) * (glyph.blueF() - surface.blueF()))
                / (span * span);
        };
        const auto crossShare = [&](const QImage& image) {
            double most = 0;
            const QPoint origin = cross->mapTo(&page, QPoint(0, 0));
            for (int y = 8; y < 18; ++y)
                for (int x = 8; x < 18; ++x)
                    most = std::max(most, share(image.pixelColor(origin + QPoint(x, y))));
            return most;
        };

        QImage rest = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(rest.save(QDir(folder).filePath(QStringLiteral("tev-ask-card-%1.png").arg(c.name))));
        // The card's ink at its middle (between the words and the top edge).
        const QPoint middle = card->mapTo(&page, QPoint(card->width() / 2, 6));
        const QColor ink = rest.pixelColor(middle);
        EXPECT_NEAR(ink.redF(), surface.redF(), 0.02);
        EXPECT_NEAR(ink.greenF(), surface.greenF(), 0.02);
        EXPECT_NEAR(ink.blueF(), surface.blueF(), 0.02);
        EXPECT_NEAR(crossShare(rest), 0.55, 0.08);

        QHoverEvent enter(QEvent::HoverEnter, QPointF(13, 13), QPointF(13, 13), QPointF(-1, -1));
        QCoreApplication::sendEvent(cross, &enter);
        clock.advanceBy(300);
        const QImage hovered = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_NEAR(crossShare(hovered), 1.0, 0.08);
    }
}

} // namespace CalendarAskCardTests
