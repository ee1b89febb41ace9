#include "TevMac/Kit/MacLazyRows.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace KitLazyRowsTests {
using namespace tev;

// A scroll area 300 pixels high over a column of labelled rows, 40 pixels each unless the
// label's words say "tall" (100).
class LazyRowsView : public ::testing::Test {
protected:
    QScrollArea area;
    MacLazyRows* rows = nullptr;
    std::vector<QString> words;
    std::map<QString, int> measured;
    std::set<QWidget*> made;
    int binds = 0;
    int releases = 0;

    void SetUp() override
    {
        area.setWidgetResizable(true);
        area.resize(320, 300);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        MacLazyRows::Source source;
        source.make = [this](QWidget* parent, int) {
            auto* label = new QLabel(parent);
            made.insert(label);
            return label;
        };
        source.bind = [this](QWidget* row, int index) {
            ++binds;
            static_cast<QLabel*>(row)->setText(words[std::size_t(index)]);
        };
        source.release = [this](QWidget*) { ++releases; };
        source.measureKey = [this](int index) { return words[std::size_t(index)]; };
        source.measure = [this](int index, int width) {
            const QString& text = words[std::size_t(index)];
            ++measured[text + u'@' + QString::number(width)];
            return text.contains(QLatin1String("tall")) ? 100 : 40;
        };
        rows = new MacLazyRows(std::move(source), &area, column);
        layout->addWidget(rows);
        layout->addStretch(1);
        area.setWidget(column);
        area.show();
    }

    void setWords(int count, const QString& prefix = QStringLiteral("item"))
    {
        words.clear();
        std::vector<QString> keys;
        for (int i = 0; i < count; ++i) {
            words.push_back(prefix + QString::number(i));
            keys.push_back(QStringLiteral("key") + QString::number(i));
        }
        rows->setItems(keys);
        settle();
    }

    // The column asks for its new height on one turn, the scroll area sizes it on the next.
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // The texts of the rows on show, by their top.
    std::map<int, QString> shown() const
    {
        std::map<int, QString> out;
        for (QWidget* row : made)
            if (row->isVisibleTo(rows))
                out[row->y()] = static_cast<QLabel*>(row)->text();
        return out;
    }
};

TEST_F(LazyRowsView, MakesRowsOnlyWithinReachAndReusesThemAsTheViewScrolls)
{
    rows->setReach(0);
    setWords(1000);
    EXPECT_EQ(rows->height(), 40000) << "the column is as tall as every item";
    const auto first = shown();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.begin()->second, QStringLiteral("item0"));
    EXPECT_LE(int(made.size()), 300 / 40 + 2) << "a screenful of rows, not a thousand";
    EXPECT_EQ(rows->rowAt(999), nullptr);

    area.verticalScrollBar()->setValue(20000);
    settle();
    const auto middle = shown();
    ASSERT_FALSE(middle.empty());
    EXPECT_EQ(middle.begin()->first, 20000);
    EXPECT_EQ(middle.begin()->second, QStringLiteral("item500"));
    EXPECT_LE(int(made.size()), 300 / 40 + 3) << "the rows that left were bound again";
    EXPECT_EQ(rows->rowAt(0), nullptr);
    EXPECT_NE(rows->rowAt(500), nullptr);
    EXPECT_EQ(rows->indexAt(20039), 500);
    EXPECT_EQ(rows->itemRect(501), QRect(0, 20040, rows->width(), 40));
}

TEST_F(LazyRowsView, NewItemsKeepTheRowsOfKeysThatStayAndReuseTheRest)
{
    setWords(5);
    const int madeBefore = int(made.size());
    QWidget* third = rows->rowAt(2);
    ASSERT_NE(third, nullptr);

    // The same keys in another order: the rows move with their keys and are bound again.
    rows->setItems({QStringLiteral("key2"), QStringLiteral("key0"), QStringLiteral("key1"), QStringLiteral("key3"),
                    QStringLiteral("key4")});
    EXPECT_EQ(rows->rowAt(0), third);
    EXPECT_EQ(third->y(), 0);
    // Children stand in the items' order, as assistive technology reads them.
    std::vector<QWidget*> inOrder;
    for (QObject* child : rows->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && made.count(widget) && widget->isVisibleTo(rows))
            inOrder.push_back(widget);
    EXPECT_EQ(inOrder, (std::vector<QWidget*>{rows->rowAt(0), rows->rowAt(1), rows->rowAt(2), rows->rowAt(3), rows->rowAt(4)}));

    // Another day's items: no row is made while the pool holds enough.
    setWords(4, QStringLiteral("other"));
    EXPECT_EQ(int(made.size()), madeBefore);
    EXPECT_EQ(shown().begin()->second, QStringLiteral("other0"));
    EXPECT_EQ(int(shown().size()), 4);
    EXPECT_GE(releases, 1) << "the fifth row went back to the pool";

    setWords(0);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(rows->height(), 0);
}

TEST_F(LazyRowsView, MeasuresEachTextOncePerWidthAndLaysTallRowsOut)
{
    words = {QStringLiteral("tall one"), QStringLiteral("short"), QStringLiteral("short"), QStringLiteral("tall one")};
    const std::vector<QString> keys{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    rows->setItems(keys);
    settle();
    EXPECT_EQ(rows->itemRect(1).top(), 100);
    EXPECT_EQ(rows->itemRect(3), QRect(0, 180, rows->width(), 100));
    EXPECT_EQ(rows->height(), 280);
    const QString shortNow = QStringLiteral("short@") + QString::number(rows->width());
    EXPECT_EQ(measured[shortNow], 1) << "items with the same words share a measurement";

    // The same items again measure nothing; a new width measures each text there once.
    const auto before = measured;
    rows->setItems(keys);
    settle();
    EXPECT_EQ(measured, before);
    area.resize(500, 300);
    settle();
    EXPECT_EQ(measured[QStringLiteral("short@") + QString::number(rows->width())], 1);
    EXPECT_EQ(measured[QStringLiteral("tall one@") + QString::number(rows->width())], 1);
    for (const auto& [textAtWidth, times] : measured)
        EXPECT_EQ(times, 1) << textAtWidth.toStdString();
}

// A long list measures only down to the end of the reach before it is placed; idle turns
// measure the rest, and nothing in view moves as they do.
TEST_F(LazyRowsView, MeasuresTheRestOfALongListOnIdleTurnsWithoutMovingWhatIsInView)
{
    words.clear();
    std::vector<QString> keys;
    for (int i = 0; i < 2000; ++i) {
        words.push_back((i % 100 == 99 ? QStringLiteral("tall ") : QStringLiteral("item ")) + QString::number(i));
        keys.push_back(QStringLiteral("key") + QString::number(i));
    }
    rows->setItems(keys);
    EXPECT_LE(int(measured.size()), (300 + 240) / 40 + 2) << "only the items within reach were measured";
    EXPECT_FALSE(rows->isFullyMeasured());
    QApplication::processEvents();
    const auto inView = shown();
    ASSERT_FALSE(inView.empty());
    EXPECT_EQ(inView.begin()->second, QStringLiteral("item 0"));

    // A place below what is measured: the items above it are measured first, so it is exact.
    EXPECT_EQ(rows->itemRect(1000), QRect(0, 1000 * 40 + 10 * 60, rows->width(), 40));
    EXPECT_EQ(rows->indexAt(1500 * 40 + 15 * 60 + 39), 1500);
    EXPECT_EQ(rows->indexAt(1500 * 40 + 15 * 60 + 40), 1501);

    const int exact = 2000 * 40 + 20 * 60;
    for (int turn = 0; turn < 10000 && !(rows->isFullyMeasured() && rows->height() == exact); ++turn)
        QApplication::processEvents();
    ASSERT_TRUE(rows->isFullyMeasured());
    EXPECT_EQ(rows->height(), exact) << "the column grew to every item's measured height";
    EXPECT_EQ(shown(), inView) << "the rows in view stayed where they were";
    for (const auto& [textAtWidth, times] : measured)
        EXPECT_EQ(times, 1) << textAtWidth.toStdString();

    // Scrolled to the bottom, the last item sits at its measured place.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(shown().rbegin()->second, QStringLiteral("tall 1999"));
    EXPECT_EQ(shown().rbegin()->first, 2000 * 40 + 19 * 60 - 40);
}

} // namespace KitLazyRowsTests

namespace KitLazyRowsTests {

// A list being replaced stays alive until its deletion comes round, while its source already
// reads the new, shorter content: once hidden, a resize of the view must not measure through it.
TEST_F(LazyRowsView, AHiddenListLeavesTheViewsResizesAlone)
{
    setWords(50);
    rows->hide();
    words.resize(3); // the source now describes fewer items than the list holds
    measured.clear();
    area.resize(280, 260);
    settle();
    EXPECT_TRUE(measured.empty()) << "a hidden list measured its stale items";
    rows->setItems({QStringLiteral("key0"), QStringLiteral("key1"), QStringLiteral("key2")});
    rows->show();
    settle();
    EXPECT_EQ(rows->height(), 3 * 40) << "shown again, it lays out what it holds";
}

} // namespace KitLazyRowsTests

namespace KitLazyRowsTests {

// Items given before the column has its width: its first answers to the layout are guesses
// from the width it had then (narrow, so every row wraps and stands tall). Once laid out at
// its own width the column is as tall as its measured rows, and the bottom of the view shows
// the last row, not blank paper below it.
TEST(LazyRowsLayout, TheColumnFollowsTheRowsMeasuredAtItsOwnWidth)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(400, 300);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(36, 0, 36, 40);
    layout->setSpacing(0);
    auto* head = new QLabel(QStringLiteral("head"));
    head->setFixedHeight(60);
    layout->addWidget(head);
    MacLazyRows::Source source;
    source.make = [](QWidget* parent, int) { return new QLabel(parent); };
    source.bind = [](QWidget* row, int index) { static_cast<QLabel*>(row)->setText(QString::number(index)); };
    source.measure = [](int, int width) { return width < 200 ? 100 : 40; };
    auto* rows = new MacLazyRows(std::move(source), &area, column);
    layout->addWidget(rows);
    layout->addStretch(1);
    std::vector<QString> keys;
    for (int i = 0; i < 3000; ++i)
        keys.push_back(QString::number(i));
    area.setWidget(column);
    rows->resize(100, 30); // not laid out yet
    rows->setItems(keys);
    QApplication::processEvents();
    // A layout asks how tall the column is at a width it does not have yet: the answer is a
    // guess from the narrow rows known so far.
    EXPECT_EQ(column->heightForWidth(500), 60 + 3000 * 100 + 40);
    area.resize(500 + 2 * area.frameWidth() + area.style()->pixelMetric(QStyle::PM_ScrollBarExtent), 300);
    area.show();
    for (int turn = 0; turn < 10000 && !rows->isFullyMeasured(); ++turn)
        QApplication::processEvents();
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    ASSERT_TRUE(rows->isFullyMeasured());
    ASSERT_EQ(column->width(), 500);
    EXPECT_EQ(rows->height(), 3000 * 40);
    EXPECT_EQ(column->heightForWidth(500), 60 + 3000 * 40 + 40) << "the layout kept its guess";
    EXPECT_EQ(column->height(), 60 + 3000 * 40 + 40) << "the column kept a height guessed at another width";

    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    QWidget* last = rows->rowAt(2999);
    ASSERT_TRUE(last) << "the bottom of the view shows no row";
    const QRect inViewport(last->mapTo(area.viewport(), QPoint()), last->size());
    EXPECT_TRUE(area.viewport()->rect().contains(inViewport));
}

// Items given before the scroll area holds the column wait for it: the rows come when it is shown.
TEST(LazyRowsLayout, ItemsGivenBeforeTheAreaHoldsTheColumnWaitForIt)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(300, 200);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    MacLazyRows::Source source;
    source.make = [](QWidget* parent, int) { return new QLabel(parent); };
    source.bind = [](QWidget* row, int index) { static_cast<QLabel*>(row)->setText(QString::number(index)); };
    source.measure = [](int, int) { return 40; };
    auto* rows = new MacLazyRows(std::move(source), &area, column);
    layout->addWidget(rows);
    rows->setItems({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(rows->madeRows(), 0);
    area.setWidget(column);
    area.show();
    QApplication::processEvents();
    ASSERT_TRUE(rows->rowAt(1));
    EXPECT_TRUE(rows->rowAt(1)->isVisible());
}

} // namespace KitLazyRowsTests
