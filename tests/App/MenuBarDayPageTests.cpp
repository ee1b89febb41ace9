// The menu bar on the main window holding the real Day page: every chord of the page reaches
// its command and nothing else, and behind a sheet each beeps and changes nothing. The keyboard
// shortcuts window prints its keys in a legible ink on light, dark and gradient papers.

#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacPaperWindow.h"
#include "TevMac/App/MacShortcutsWindow.h"
#include "TevMac/Commands/MacMenuBar.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacSystemBeep.h"
#include "TevMac/Kit/MacThemedStyle.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "tests/App/RootTestSupport.h"
#include "support/ThemePaper.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace MenuBarDayPageTests {
using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::threePapers;

struct DayPageMenuBar : roottest::RootAppFixture {
    QStringList triggered;
    int beeps = 0;

    DayPageMenuBar() { setMacSystemBeeper([this] { ++beeps; }); }
    ~DayPageMenuBar() override { setMacSystemBeeper({}); }

    void record(MacMenuBar* bar)
    {
        std::function<void(const QList<QAction*>&)> watch = [&](const QList<QAction*>& actions) {
            for (QAction* action : actions) {
                if (QMenu* submenu = action->menu())
                    watch(submenu->actions());
                else if (!action->objectName().isEmpty())
                    QObject::connect(action, &QAction::triggered, action,
                                     [this, action] { triggered << action->objectName(); });
            }
        };
        watch(bar->actions());
    }
    void settle()
    {
        for (int turn = 0; turn < 10; ++turn)
            QApplication::processEvents();
    }
    QStringList press(QWidget& window, QKeyCombination key)
    {
        triggered.clear();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        settle();
        return triggered;
    }
};

TEST_F(DayPageMenuBar, EveryChordReachesItsCommandAndBehindASheetBeeps)
{
    MacPaperWindow& window = app->mainWindow();
    window.resize(1100, 760);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    app->services().navigation().model().go(MacPlace::calendarToday);
    settle();
    MacMenuBar* bar = app->mainMenuBar();
    ASSERT_TRUE(bar);
    auto* pane = window.findChild<MacTodayPane*>();
    ASSERT_TRUE(pane);

    const Date open = currentOpenDay();
    for (const char* title : {"First", "Second", "Third"})
        ASSERT_TRUE(pane->planModel().actions().createTodo(QString::fromLatin1(title), std::nullopt, open, QStringLiteral("mac")));
    settle();
    ASSERT_EQ(roottest::listedTodoTitles(*pane).size(), 3u);
    // The middle row, so that it can move both ways.
    const auto selectSecond = [&] {
        for (const DayItem& item : pane->planModel().listedItems().plan)
            if (const Todo* todo = item.asTodo(); todo && todo->title == QStringLiteral("Second"))
                pane->planModel().selectTodoWhenListed(todo->id, currentOpenDay());
        settle();
    };
    selectSecond();
    record(bar);

    const struct {
        QKeyCombination key;
        const char* action;
    } cases[] = {
        {Qt::CTRL | Qt::Key_Right, "go.next"},
        {Qt::CTRL | Qt::Key_Left, "go.previous"},
        {Qt::CTRL | Qt::Key_T, "go.today"},
        {Qt::CTRL | Qt::ALT | Qt::Key_Down, "item.moveDown"},
        {Qt::CTRL | Qt::ALT | Qt::Key_Up, "item.moveUp"},
        {Qt::CTRL | Qt::Key_D, "item.duplicate"},
        {Qt::CTRL | Qt::Key_Backspace, "item.delete"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_C, "item.complete"},
        {Qt::CTRL | Qt::Key_N, "file.newTodo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        selectSecond();
        EXPECT_EQ(press(window, c.key), QStringList {QString::fromLatin1(c.action)});
        if (QWidget* editor = QApplication::activeModalWidget())
            editor->close();
        for (auto* overlay : window.findChildren<MacSheetOverlay*>())
            overlay->dismiss();
        settle();
    }
    EXPECT_EQ(beeps, 0);
    // Next, previous and today took the open day back where it was.
    EXPECT_EQ(currentOpenDay(), open);

    // Behind a sheet each chord beeps and changes nothing, the ones enabled without it included.
    EXPECT_EQ(press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_C), QStringList {QStringLiteral("item.complete")});
    selectSecond();
    bar->refresh();
    for (const auto& c : cases)
        EXPECT_TRUE(bar->action(QString::fromLatin1(c.action))->isEnabled()) << c.action;
    const std::vector<QString> before = roottest::listedTodoTitles(*pane);
    auto* card = new QWidget;
    card->resize(200, 120);
    MacSheetOverlay* overlay = MacSheetOverlay::present(&window, card);
    settle();
    ASSERT_TRUE(windowHoldsSheet(&window));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const int beeped = beeps;
        press(window, c.key);
        EXPECT_EQ(beeps, beeped + 1);
        EXPECT_EQ(currentOpenDay(), open);
        EXPECT_EQ(roottest::listedTodoTitles(*pane), before);
    }
    overlay->dismiss();
}

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The shortcuts window wears the application style the program installs (unit tests otherwise
// draw in the platform's).
struct ShortcutsPapers : roottest::RootAppFixture {
    const QString platformStyle = QApplication::style()->name();
    ShortcutsPapers() { QApplication::setStyle(new MacThemedStyle(ThemeEnvironment::shared())); }
    ~ShortcutsPapers() override { QApplication::setStyle(platformStyle); }
};

TEST_F(ShortcutsPapers, TheKeyColumnsInkShowsOnEveryPaper)
{
    ThemeEnvironment& environment = ThemeEnvironment::shared();
    const AppTheme themeBefore = environment.currentTheme();
    const ColorScheme schemeBefore = environment.systemColorScheme();
    const std::vector<PaperCase> cases = threePapers();
    const QString dir = QDir::temp().filePath(QStringLiteral("tev-root-grabs"));
    QDir().mkpath(dir);
    MacShortcutsWindow& window = app->shortcutsWindow();
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        environment.setSystemColorScheme(c.scheme);
        environment.setCurrentTheme(c.theme);
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        image.save(QDir(dir).filePath(QStringLiteral("shortcuts-%1.png").arg(QLatin1String(c.name))));

        // The keys of "Today" (Ctrl+T): the ink is the pixel farthest from the paper beside it.
        auto* row = window.findChild<QWidget*>(QStringLiteral("today"));
        ASSERT_TRUE(row);
        QLabel* keys = nullptr;
        QLabel* title = nullptr;
        for (QLabel* label : row->findChildren<QLabel*>())
            (label->text() == QStringLiteral("Ctrl+T") ? keys : title) = label;
        ASSERT_TRUE(keys && title);
        const QColor paper = image.pixelColor(keys->mapTo(&window, QPoint(-2, 1)));
        const auto inkOf = [&](QLabel* label) {
            const QRect box(label->mapTo(&window, QPoint(0, 0)), label->size());
            double best = 1;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    best = std::max(best, contrast(image.pixelColor(x, y), paper));
            return best;
        };
        // The keys wear the secondary ink: off the paper (ink of the wrong scheme reads about
        // 1.1 on a dark paper), and no stronger than the title beside them.
        const double keysInk = inkOf(keys);
        EXPECT_GT(keysInk, 2.0) << "paper " << paper.name().toStdString();
        EXPECT_GE(inkOf(title), keysInk);
    }
    environment.setCurrentTheme(themeBefore);
    environment.setSystemColorScheme(schemeBefore);
}

} // namespace MenuBarDayPageTests
