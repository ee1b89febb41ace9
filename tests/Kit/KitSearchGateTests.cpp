#include "AnnouncementSpy.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacGate.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSearchField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>
#include <QTest>
#include <gtest/gtest.h>

namespace KitSearchGateTests {
using namespace tev;
using tev::test::AnnouncementSpy;

struct SearchCalls {
    int focus = 0, down = 0, escape = 0;
};

MacSearchField::Options searchOptions(SearchCalls& calls, bool moveDown = true)
{
    MacSearchField::Options o;
    o.prompt = "Search notes";
    o.onFocus = [&calls] { ++calls.focus; };
    if (moveDown)
        o.onMoveDown = [&calls] { ++calls.down; };
    o.onEscape = [&calls] { ++calls.escape; };
    return o;
}

TEST(MacSearchField, ReturnAndDownMoveDownOnceEscapeEmptiesThenCalls)
{
    SearchCalls calls;
    MacSearchField field(searchOptions(calls));
    field.show();
    QLineEdit* edit = field.lineEdit();
    EXPECT_EQ(edit->accessibleName(), "Search notes");
    QTest::keyClicks(edit, "milk");
    EXPECT_EQ(field.text(), "milk");
    EXPECT_TRUE(field.clearButton()->isVisible());
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(calls.down, 2);
    EXPECT_EQ(edit->cursorPosition(), 1) << "the down arrow does not reach the text field";

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(field.clearButton()->isVisible());
    EXPECT_EQ(calls.escape, 1);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(calls.escape, 2) << "an empty field still reports Escape";

    SearchCalls plain;
    MacSearchField without(searchOptions(plain, false));
    without.show();
    QTest::keyClicks(without.lineEdit(), "eggs");
    QTest::keyClick(without.lineEdit(), Qt::Key_Down);
    QTest::keyClick(without.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(without.text(), "eggs");
    EXPECT_EQ(plain.down + plain.escape, 0);
}

TEST(MacSearchField, FocusFromOutsideReportsAndClearRefocuses)
{
    MacSteppedAnimationClock clock;
    SearchCalls calls;
    MacSearchField::Options options = searchOptions(calls);
    options.restOpacity = 0.2;
    options.focusedOpacity = 0.4;
    QWidget window;
    auto* field = new MacSearchField(options, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 60);
    window.show();
    EXPECT_DOUBLE_EQ(field->washOpacity(), 0.2);
    field->setFocused(true);
    EXPECT_EQ(calls.focus, 1);
    clock.advanceBy(300);
    EXPECT_DOUBLE_EQ(field->washOpacity(), 0.4);

    field->setText("bread");
    field->setFocused(false);
    other->setFocus();
    ASSERT_TRUE(field->clearButton()->isVisible());
    field->clearButton()->click();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(calls.focus, 2);

    // The clear button takes 11 points of the row but answers a click 9 points from its centre.
    field->setText("x");
    QApplication::processEvents();
    auto* clear = field->clearButton();
    const QPoint centre = clear->rect().center();
    EXPECT_TRUE(clear->hitShape().contains(QPointF(centre + QPoint(9, 0))));
    EXPECT_FALSE(clear->hitShape().contains(QPointF(centre + QPoint(10, 10))));
}

TEST(MacSearchField, CapsuleHeightRisesToTheGivenHeightOnly)
{
    SearchCalls calls;
    MacSearchField natural(searchOptions(calls));
    const double base = natural.capsuleHeight();
    MacSearchField::Options taller = searchOptions(calls);
    taller.height = base + 10;
    EXPECT_DOUBLE_EQ(MacSearchField(taller).capsuleHeight(), base + 10);
    MacSearchField::Options smaller = searchOptions(calls);
    smaller.height = base - 10;
    EXPECT_DOUBLE_EQ(MacSearchField(smaller).capsuleHeight(), base);
}

TEST(MacSearchButton, ClickRunsTheActionInsideTheDisc)
{
    int clicks = 0;
    MacSearchButton button("Search", "Search notes", [&] { ++clicks; });
    button.show();
    EXPECT_EQ(button.size(), QSize(32, 32));
    EXPECT_EQ(button.toolTip(), "Search notes");
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(16, 16));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
}

TEST(MacGate, TitlesAnnounceAndAnEmptyLineLeavesNoGap)
{
    AnnouncementSpy spy;
    auto* acts = new MacActionButton("Try again", { MacButtonRole::primary, MacButtonSize::regular });
    MacGate gate("Calendar access is off", QString(), acts);
    gate.resize(500, 400);
    gate.show();
    EXPECT_FALSE(gate.lineView()->isVisible());
    EXPECT_EQ(gate.actsGap(), 0);
    EXPECT_EQ(macAccessible(gate.titleView()).role, QAccessible::Heading);
    gate.setTitle("Calendar access is off");
    gate.setTitle("Calendar is ready");
    EXPECT_EQ(spy.heard, QStringList({ "Calendar access is off", "Calendar is ready" }));
    gate.setLine(QString("Open System Settings to allow it."));
    EXPECT_EQ(gate.actsGap(), 6);
}

TEST(MacLockGateBody, UnlockTitlesAndTheNoPasswordFault)
{
    using Rule = MacUnlockTitleRule::Surface;
    struct Case {
        bool usable;
        QString name;
        Rule surface;
        QString title;
    };
    const Case cases[] = {
        { true, "Touch ID", Rule::section, "Unlock with Touch ID" },
        { false, "Touch ID", Rule::app, "Unlock Tev" },
        { true, "Face ID", Rule::app, "Unlock Tev" },
        { true, "touch id", Rule::section, "Unlock" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacUnlockTitleRule::buttonTitle(MacUnlockTitleRule::caseFor(c.usable, c.name, c.surface)), c.title);

    int unlocks = 0;
    MacLockGateBody body("Journal", Rule::section, [&] { ++unlocks; }, MacLockGateFacts {});
    body.resize(500, 400);
    body.show();
    ASSERT_TRUE(body.unlockButton());
    EXPECT_EQ(body.unlockButton()->text(), "Unlock");
    EXPECT_EQ(body.gate()->lineView()->text(), "Only you can open it.");
    QTest::keyClick(&body, Qt::Key_Return);
    EXPECT_EQ(unlocks, 1);

    // Without a login password the owner cannot unlock: the password-needed acts take the place.
    auto* setPassword = new MacActionButton("Set a password", { MacButtonRole::primary, MacButtonSize::regular });
    body.setPasswordNeededActs(setPassword);
    MacLockGateFacts noPassword;
    noPassword.ownerAuthStatus = MacLockGateFacts::OwnerAuth::passcodeNotSet;
    body.setFacts(noPassword);
    EXPECT_FALSE(body.unlockButton());
    EXPECT_FALSE(body.gate()->lineView()->isVisible());
    EXPECT_EQ(body.gate()->acts(), setPassword);
    QTest::keyClick(&body, Qt::Key_Return);
    EXPECT_EQ(unlocks, 1);

    body.setFacts(MacLockGateFacts {});
    ASSERT_TRUE(body.unlockButton());
    EXPECT_FALSE(setPassword->isVisible()) << "kept, hidden, for when the password goes again";
}

} // namespace KitSearchGateTests
