// The page for several selected habits and the Archived tab's library row.
#include "Platform/Foundation/Clock.h"
#include "TevMac/Habits/MacHabitLibraryRow.h"
#include "TevMac/Habits/MacHabitSetPage.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacTextView.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <gtest/gtest.h>

namespace HabitListPiecesTests {
using namespace tev;

std::vector<Habit> habits(int count, const QString& stem = QStringLiteral("Habit"))
{
    std::vector<Habit> out;
    for (int i = 1; i <= count; ++i) {
        Habit habit;
        habit.id = Uuid::create();
        habit.title = QStringLiteral("%1 %2").arg(stem).arg(i);
        out.push_back(habit);
    }
    return out;
}

QStringList texts(const std::vector<MacTextView*>& views)
{
    QStringList out;
    for (const MacTextView* view : views)
        out << view->text();
    return out;
}

QStringList titles(const std::vector<MacActionButton*>& buttons)
{
    QStringList out;
    for (const MacActionButton* button : buttons)
        out << button->text();
    return out;
}

TEST(HabitSetPage, HeadlineNamesAndButtons)
{
    const struct {
        int count;
        int listed;
        QString more;
    } cases[] = {{2, 2, {}}, {6, 6, {}}, {7, 6, QStringLiteral("and 1 more")}, {20, 6, QStringLiteral("and 14 more")}};
    for (const auto& c : cases) {
        MacHabitSetPage page(habits(c.count), {{}, {}, [] {}});
        EXPECT_EQ(page.headline()->text(), QStringLiteral("%1 habits selected").arg(c.count));
        EXPECT_EQ(int(page.nameLines().size()), c.listed);
        EXPECT_EQ(page.nameLines().front()->text(), QStringLiteral("Habit 1"));
        EXPECT_EQ(page.moreLine() ? page.moreLine()->text() : QString(), c.more) << c.count;
    }
    // Equal titles each get their line.
    std::vector<Habit> twins = habits(2);
    twins[1].title = twins[0].title;
    MacHabitSetPage same(twins, {{}, {}, [] {}});
    EXPECT_EQ(texts(same.nameLines()), (QStringList{twins[0].title, twins[0].title}));

    int archived = 0, unarchived = 0, deleted = 0;
    MacHabitSetPage deleteOnly(habits(3), {{}, {}, [&] { ++deleted; }});
    EXPECT_EQ(titles(deleteOnly.buttons()), QStringList{QStringLiteral("Delete\u2026")});
    MacHabitSetPage all(habits(3), {[&] { ++archived; }, [&] { ++unarchived; }, [&] { ++deleted; }});
    EXPECT_EQ(titles(all.buttons()), (QStringList{QStringLiteral("Archive"), QStringLiteral("Unarchive"), QStringLiteral("Delete\u2026")}));
    for (MacActionButton* button : all.buttons())
        button->click();
    EXPECT_EQ(std::tuple(archived, unarchived, deleted), std::tuple(1, 1, 1));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(all.headline())->role(), QAccessible::Heading);

    // A long title stays on one line; the headline wraps instead of being cut.
    std::vector<Habit> longOne = habits(2);
    longOne[0].title = QStringLiteral("Walk to the far end of the harbour and back before breakfast every single day");
    MacHabitSetPage narrow(longOne, {{}, {}, [] {}});
    narrow.resize(160, 400);
    narrow.show();
    EXPECT_EQ(narrow.nameLines()[0]->height(), narrow.nameLines()[1]->height());
    EXPECT_GT(narrow.headline()->height(), narrow.headline()->heightForWidth(2000));
}

// Presses given straight to the row, with their times, as the window delivers them.
struct RowClicks {
    MacHabitLibraryRow row{QStringLiteral("Stretch"), QStringLiteral("Mar 3")};
    QStringList calls;
    ulong time = 100000;

    RowClicks()
    {
        row.onSelect = [this](MacRowClick kind) {
            calls << (kind == MacRowClick::plain ? QStringLiteral("plain")
                      : kind == MacRowClick::toggle ? QStringLiteral("toggle") : QStringLiteral("extend"));
        };
        row.onOpen = [this] { calls << QStringLiteral("open"); };
        row.resize(320, row.sizeHint().height());
    }
    void press(Qt::KeyboardModifiers modifiers = {}, ulong after = 1000)
    {
        time += after;
        const QPointF at(20, 10);
        QMouseEvent down(QEvent::MouseButtonPress, at, row.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
        down.setTimestamp(time);
        QApplication::sendEvent(&row, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, row.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
        up.setTimestamp(time + 5);
        QApplication::sendEvent(&row, &up);
    }
    void doubleClick(Qt::KeyboardModifiers modifiers = {})
    {
        press(modifiers);
        press(modifiers, 50);
        const QPointF at(20, 10);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, row.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
        twice.setTimestamp(time + 1);
        QApplication::sendEvent(&row, &twice);
    }
};

TEST(HabitLibraryRow, ClicksSelectAndOpenOnce)
{
    RowClicks r;
    r.press();
    EXPECT_EQ(r.calls, (QStringList{"plain", "open"})); // select, then open
    r.calls.clear();
    r.press(Qt::ControlModifier);
    r.press(Qt::ShiftModifier);
    r.press(Qt::ControlModifier | Qt::ShiftModifier); // Command wins
    r.press(Qt::MetaModifier);                        // the context click: nothing here
    EXPECT_EQ(r.calls, (QStringList{"toggle", "extend", "toggle"}));
    r.calls.clear();
    r.doubleClick();
    EXPECT_EQ(r.calls, (QStringList{"plain", "open"})); // opened once
    r.calls.clear();
    r.doubleClick(Qt::ControlModifier);
    EXPECT_EQ(r.calls, QStringList{"toggle"}); // never opened
    r.calls.clear();
    r.press();
    r.press({}, 50);
    r.press({}, 50); // a third click does nothing
    EXPECT_EQ(r.calls, (QStringList{"plain", "open"}));
}

TEST(HabitLibraryRow, TitleWrapsTheCaptionStaysWholeAndTheSelectionIsSpoken)
{
    MacHabitLibraryRow plain(QStringLiteral("Stretch"), std::nullopt);
    plain.resize(320, plain.sizeHint().height());
    plain.show();
    EXPECT_TRUE(plain.trailingView()->isHidden());
    EXPECT_GE(plain.titleView()->height(), 32);
    EXPECT_GE(plain.height(), 32 + 2 * 7);
    EXPECT_GE(plain.titleView()->width(), 320 - 2 * 10 - 2);

    MacHabitLibraryRow longRow(QStringLiteral("Walk to the far end of the harbour and back before breakfast every single day"),
                               QStringLiteral("Mar 3, 2025"));
    longRow.resize(320, longRow.heightForWidth(320) > 0 ? longRow.heightForWidth(320) : longRow.sizeHint().height());
    longRow.show();
    QApplication::processEvents();
    EXPECT_GT(longRow.titleView()->lineCountAt(longRow.titleView()->width()), 1);
    const MacTextView* caption = longRow.trailingView();
    EXPECT_GE(caption->width(), int(caption->naturalWidth()));
    // The caption's text sits on the title's first line, not on the block's middle.
    EXPECT_LT(caption->y() + caption->firstBaseline(), longRow.titleView()->y() + longRow.titleView()->height() / 2.0);

    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&plain);
    EXPECT_FALSE(spoken->state().selected);
    plain.setSelected(true);
    EXPECT_TRUE(spoken->state().selected);
    EXPECT_TRUE(plain.surface()->state().isSelected);
    plain.setKeyFocused(true);
    EXPECT_TRUE(plain.surface()->state().isKeyFocused);
    plain.setSelected(false);
    EXPECT_FALSE(spoken->state().selected);
}

} // namespace HabitListPiecesTests
