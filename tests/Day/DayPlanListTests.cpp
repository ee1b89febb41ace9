#include "DayPlanTestSupport.h"

#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacPlanRow.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

namespace DayPlanListTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// The Day list widget offscreen over the plan fixture.
class DayPlanListView : public DayPlanTest {
protected:
    std::unique_ptr<MacDayPlanModel> model;
    std::unique_ptr<MacDayPlanList> list;

    void SetUp() override
    {
        DayPlanTest::SetUp();
        separated = true;
        model = std::make_unique<MacDayPlanModel>(false, planDeps());
        model->actions().setUndoManager(&undo);
        MacDayPlanList::Config config;
        config.defaults = fixture.defaults.get();
        config.boundaryHour = [] { return 0; };
        config.reduceMotion = true;
        list = std::make_unique<MacDayPlanList>(*model, listDeps(), config);
        list->resize(480, 420);
        list->setDay(at(2025, 3, 5, 12));
        list->show();
        list->setFocus();
        QApplication::processEvents();
    }
    void threeTodos(bool secondDone = false)
    {
        addTodo("Buy bread", at(2025, 3, 5, 9), 0);
        Todo florist = addTodo("Call the florist", at(2025, 3, 5, 9), 1);
        addTodo("Unpack boxes", at(2025, 3, 5, 9), 2);
        if (secondDone)
            model->actions().complete(DayItem::todo(florist), at(2025, 3, 5));
        list->driver().reload();
        QApplication::processEvents();
    }
    QStringList selected() const
    {
        QStringList out;
        for (const auto& item : model->rows())
            if (model->selection().contains(item.id()))
                out.append(planItemTitle(item));
        return out;
    }
    bool key(int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}, bool repeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text, repeat);
        QApplication::sendEvent(list.get(), &press);
        return press.isAccepted();
    }
    void grab(const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tev-daylist"));
        QDir().mkpath(dir);
        list->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
};

TEST_F(DayPlanListView, KeysMoveSelectAndClear)
{
    EXPECT_FALSE(key(Qt::Key_Home)) << "no rows: Home passes on";
    EXPECT_FALSE(key(Qt::Key_Escape));
    threeTodos();
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(selected(), QStringList{"Buy bread"});
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_EQ(selected(), QStringList{"Unpack boxes"});
    EXPECT_TRUE(key(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(selected(), QStringList{"Buy bread"});
    EXPECT_FALSE(key(Qt::Key_Up, Qt::AltModifier)) << "Option arrows are not the list's";
    EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier, "a"));
    EXPECT_EQ(selected().size(), 3);
    ASSERT_TRUE(list->itemActions());
    EXPECT_TRUE(list->itemActions()->deleteSelection);
    EXPECT_FALSE(list->itemActions()->moveUp) << "the whole list selected: nowhere to move";
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(list->itemActions());
    key(Qt::Key_Home);
    ASSERT_TRUE(list->itemActions());
    EXPECT_FALSE(list->itemActions()->moveUp);
    EXPECT_TRUE(list->itemActions()->moveDown);

    // Held Shift+Down at the end stays silent; one press there beeps.
    key(Qt::Key_End);
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ShiftModifier, {}, true));
    EXPECT_EQ(beeps, 0);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 1);

    // Return opens the lead's editor; Space completes it.
    key(Qt::Key_Home);
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(model->actions().editor());
    EXPECT_EQ(model->actions().editor()->todo->title, "Buy bread");
    EXPECT_TRUE(key(Qt::Key_Space, {}, " "));
    EXPECT_TRUE(model->isDone(*model->leadItem()));
}

TEST_F(DayPlanListView, TypeToSelectStartsOverAfterAPause)
{
    threeTodos();
    key(Qt::Key_B, {}, "b");
    EXPECT_EQ(selected(), QStringList{"Buy bread"});
    clock.advance(1.5);
    key(Qt::Key_U, {}, "u");
    EXPECT_EQ(selected(), QStringList{"Unpack boxes"});
    EXPECT_FALSE(key(Qt::Key_F5)) << "function keys pass on";
}

TEST_F(DayPlanListView, DeletingTwoMiddleTodosIsOneUndo)
{
    addTodo("Zed", at(2025, 3, 5, 9), 3);
    threeTodos();
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (QStringList{"Call the florist", "Unpack boxes"}));
    EXPECT_TRUE(key(Qt::Key_Delete));
    QApplication::processEvents();
    EXPECT_EQ(selected(), QStringList{"Zed"});
    EXPECT_EQ(model->rows().size(), 2u);
    undo.undo();
    QApplication::processEvents();
    EXPECT_EQ(model->rows().size(), 4u);
}

TEST_F(DayPlanListView, DroppedTextMakesTodos)
{
    QMimeData mime;
    mime.setText("Water plants\n---\nCall mum");
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drop);
    QApplication::processEvents();
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(model->rows().size(), 2u);
}

TEST_F(DayPlanListView, DrawsRowsEmptyDayAndInk)
{
    ASSERT_TRUE(list->emptyState());
    grab("empty");
    EXPECT_TRUE(list->emptyState()->isVisible());
    threeTodos(true);
    EXPECT_FALSE(list->emptyState());
    MacPlanRow* second = list->rowFor(model->rows()[1].id());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->accessibleName().left(22), "2. Call the florist");
    event("Standup", at(2025, 3, 5, 8));
    list->driver().reloadEvents();
    QApplication::processEvents();
    QWidget* card = list->findChild<QWidget*>("mac.plan.pinned");
    ASSERT_TRUE(card);
    grab("rows");
    const QImage image = list->grab().toImage();
    const QPoint inCard = card->mapTo(list.get(), QPoint(4, card->height() / 2));
    EXPECT_NE(image.pixelColor(inCard), image.pixelColor(QPoint(4, image.height() - 4))) << "the ink card shows";

    list->setLive(false);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list.get());
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->state().invisible);
}

} // namespace DayPlanListTests
