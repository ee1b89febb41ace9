#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNewItemKey.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace NavNewItemKeyTests {
using namespace tev;

class NewItemKeyContext : public MacNavContext {
public:
    bool locked = false;
    bool isAppLocked() const override { return locked; }
};

TEST(NavNewItemKey, EachPlaceMakesItsOwnKind)
{
    const struct {
        MacPlace place;
        bool countdownsInFront;
        std::optional<MacNewItemKind> kind;
    } cases[] = {
        {MacPlace::calendarToday, false, MacNewItemKind::todo},
        {MacPlace::calendarMonth, false, MacNewItemKind::todo},
        {MacPlace::habitsArchived, false, MacNewItemKind::habit},
        {MacPlace::goals, false, MacNewItemKind::goal},
        {MacPlace::goals, true, MacNewItemKind::countdown},
        {MacPlace::countdowns, false, MacNewItemKind::goal},
        {MacPlace::countdownsPast, true, MacNewItemKind::countdown},
        {MacPlace::goalsCompleted, true, MacNewItemKind::countdown},
        {MacPlace::notesDeleted, false, MacNewItemKind::note},
        {MacPlace::journalMonth, false, MacNewItemKind::journalEntry},
        {MacPlace::settings, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacPlaces::newItemKind(c.place, c.countdownsInFront), c.kind) << int(c.place);
}

TEST(NavNewItemKey, CtrlNRaisesThePagesRequestOnlyWhileCommandsAreLive)
{
    NewItemKeyContext context;
    MacNavModel model(&context);
    QWidget window;
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    MacNewItemKey::install(&window, model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(model.quickAddTodoRequested()) << "the calendar makes a to-do";
    EXPECT_FALSE(model.newEventRequested());
    EXPECT_TRUE(field->text().isEmpty());

    model.go(MacPlace::notes);
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(model.createNoteRequested());

    // Refused like the menu item: a beep, no request, no move.
    int beeps = 0;
    model.setCreateNoteRequested(false);
    context.locked = true;
    MacNewItemKey::run(model, [&beeps] { ++beeps; });
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(model.createNoteRequested());
    context.locked = false;
    model.go(MacPlace::settings);
    MacNewItemKey::run(model, [&beeps] { ++beeps; });
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(model.place(), MacPlace::settings);
}

} // namespace NavNewItemKeyTests
