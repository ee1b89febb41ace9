#include "Platform/Async/SleepClock.h"
#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacSwitch.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Settings/MacSettingsCalendarRow.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Store/MacCalendarList.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace SettingsCalendarRowTests {
using namespace tev;

MacCalendarChoice rowChoice(const char* id, const char* title, QColor color = QColor(0x33, 0x66, 0x99))
{
    MacCalendarChoice c;
    c.id = QString::fromLatin1(id);
    c.title = QString::fromLatin1(title);
    c.color = color;
    c.takesNewEvents = true;
    return c;
}

TEST(SettingsCalendarRow, FollowsTheRowRegister)
{
    struct Case {
        const char* name;
        MacRowRegister reg;
        double titleSize;
        int minimumHeight;
    };
    const Case cases[] = {
        {"page", MacRowRegister::page, 15, 44},
        {"standard", MacRowRegister::standard, 13.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        MacEnvironment::set<MacEnv::RowRegister>(&page, c.reg);
        auto* column = new QVBoxLayout(&page);
        auto* row = new MacSettingsCalendarRow(rowChoice("w", "Work"), [] { return true; }, [](bool) {});
        column->addWidget(row);
        column->addStretch(1);
        page.resize(400, 300);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(row->title()->textFont(), TevFontMemo::system(c.titleSize, TevFontMemo::Weight::medium));
        EXPECT_EQ(row->title()->text(), "Work");
        EXPECT_EQ(row->minimumHeight(), c.minimumHeight);
        EXPECT_GE(row->height(), c.minimumHeight);
        if (c.reg == MacRowRegister::standard)
            EXPECT_LT(row->height(), 44);
    }
    // Moved into a page register later, the row follows.
    QWidget page;
    auto* row = new MacSettingsCalendarRow(rowChoice("w", "Work"), [] { return true; }, [](bool) {}, &page);
    ASSERT_EQ(row->minimumHeight(), 0);
    MacEnvironment::set<MacEnv::RowRegister>(&page, MacRowRegister::page);
    EXPECT_EQ(row->minimumHeight(), 44);
}

TEST(SettingsCalendarRow, TheSwitchShowsAndHidesTheCalendarThroughTheList)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath("defaults.json"));
    defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
    InMemoryCalendarStore store;
    store.addCalendar({QStringLiteral("w"), QStringLiteral("Work"), QStringLiteral("Office"), QString(), true});
    TestSleepClock clock;
    EventKitManager::Dependencies deps;
    deps.store = &store;
    deps.defaults = defaults.get();
    deps.clock = &clock;
    deps.currentAccount = [] { return std::optional<Uuid>(); };
    EventKitManager door(deps);
    MacCalendarList list(door, *defaults);

    QWidget page;
    auto* row = MacSettingsCalendarRow::bound(list, list.calendars().front(), &page);
    EXPECT_TRUE(row->toggle()->isChecked());
    row->toggle()->click();
    EXPECT_FALSE(door.isCalendarVisible("w"));
    EXPECT_TRUE(list.hidden().contains("w"));
    EXPECT_FALSE(row->toggle()->isChecked());
    // Shown again from elsewhere: the switch follows.
    list.setVisible(true, "w");
    EXPECT_TRUE(row->toggle()->isChecked());
    EXPECT_TRUE(door.isCalendarVisible("w"));

    // The switch is named with the title; the dot is not read; no colour: the meta ink.
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(row->toggle());
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(QAccessible::Name), "Work");
    int readDots = 0;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i); child && !child->state().invisible
            && child->role() != QAccessible::StaticText && child->role() != QAccessible::Button)
            ++readDots;
    EXPECT_EQ(readDots, 0);
    EXPECT_FALSE(list.calendars().front().color.isValid());
    EXPECT_EQ(row->dotColor(), macResolve(row, ThemeInkMetaStyle{}));
}

} // namespace SettingsCalendarRowTests
