#include "TevMac/Kit/MacRowSelection.h"
#include "support/RowSelection.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

namespace RowsSelectionTests {
using namespace tev;
using tev::testsupport::rowSelection;

using Sel = MacRowSelection<QString>;
const std::vector<QString> rows{"a", "b", "c", "d", "e"};

TEST(MacRowSelection, ClicksToggleAndExtendFromTheAnchor)
{
    Sel s = Sel::only("b");
    s.toggle("b", rows);
    EXPECT_EQ(s, rowSelection({}, "b", std::nullopt));
    s.apply(MacRowClick::extend, "d", rows);
    EXPECT_EQ(s, rowSelection({"b", "c", "d"}, "b", "d"));
    s.apply(MacRowClick::extend, "a", rows); // re-derived from the anchor, not merged
    EXPECT_EQ(s, rowSelection({"a", "b"}, "b", "a"));

    Sel lead = rowSelection({"a", "c", "d"}, "a", "d");
    lead.toggle("d", rows); // lead moves to the topmost still selected
    EXPECT_EQ(lead, rowSelection({"a", "c"}, "d", "a"));

    Sel none;
    none.apply(MacRowClick::extend, "c", rows);
    EXPECT_EQ(none, Sel::only("c"));
    Sel unlisted = Sel::only("a");
    unlisted.apply(MacRowClick::extend, "z", rows);
    EXPECT_EQ(unlisted, Sel::only("z"));
}

TEST(MacRowSelection, KeyboardExtensionSelectAllAndPruning)
{
    Sel last = Sel::only("e");
    EXPECT_FALSE(last.extendLead(1, rows));
    EXPECT_EQ(last, Sel::only("e"));
    Sel empty;
    EXPECT_TRUE(empty.extendLead(-1, rows));
    EXPECT_EQ(empty, Sel::only("e"));
    Sel down = Sel::only("b");
    EXPECT_TRUE(down.extendLead(1, rows));
    EXPECT_TRUE(down.extendLead(1, rows));
    EXPECT_EQ(down, rowSelection({"b", "c", "d"}, "b", "d"));
    EXPECT_TRUE(down.extendLead(-3, rows));
    EXPECT_EQ(down, rowSelection({"a", "b"}, "b", "a"));

    Sel all = rowSelection({"x"}, "x", "y");
    all.selectAll(rows);
    EXPECT_EQ(all, rowSelection({"a", "b", "c", "d", "e"}, "a", "a"));
    all.selectAll({});
    EXPECT_EQ(all, Sel());

    const Sel s = rowSelection({"b", "c", "d"}, "b", "d");
    EXPECT_EQ(s.keepingOnly({"a", "c", "d", "e"}), rowSelection({"c", "d"}, "d", "d")); // anchor gone → lead
    EXPECT_EQ(s.keepingOnly({"a", "b", "e"}), rowSelection({"b"}, "b", "b"));
    EXPECT_EQ(rowSelection({"c"}, "a", "c").keepingOnly({"a", "b"}), rowSelection({}, "a", std::nullopt));
}

TEST(MacRowClick, ClassifyAndRoute)
{
    struct Case {
        QEvent::Type type;
        Qt::KeyboardModifiers mods;
        int count;
        std::optional<MacRowClick> kind;
    };
    // Control is Command here; Meta is the context-click Control.
    const std::vector<Case> cases{
        {QEvent::MouseButtonPress, Qt::NoModifier, 1, MacRowClick::plain},
        {QEvent::MouseButtonPress, Qt::ControlModifier, 1, MacRowClick::toggle},
        {QEvent::MouseButtonPress, Qt::ControlModifier | Qt::ShiftModifier, 1, MacRowClick::toggle},
        {QEvent::MouseButtonPress, Qt::ShiftModifier, 1, MacRowClick::extend},
        {QEvent::MouseButtonPress, Qt::MetaModifier | Qt::ControlModifier, 1, std::nullopt},
        {QEvent::MouseButtonDblClick, Qt::NoModifier, 2, MacRowClick::plain},
    };
    for (const Case& c : cases) {
        QMouseEvent e(c.type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, c.mods);
        const MacRowClickKind k = macClassifyRowClick(&e);
        EXPECT_EQ(k.kind, c.kind);
        EXPECT_EQ(k.clickCount, c.count);
    }
    EXPECT_EQ(macClassifyRowClick(nullptr).kind, MacRowClick::plain);

    std::vector<QString> log;
    for (int count : {1, 2, 3})
        macRouteRowClick(MacRowClickKind{count, MacRowClick::plain}, [&](MacRowClick) { log.push_back("select"); },
            [&] { log.push_back("open"); });
    macRouteRowClick(MacRowClickKind{1, std::nullopt}, [&](MacRowClick) { log.push_back("select"); }, [] {});
    EXPECT_EQ(log, (std::vector<QString>{"select", "open"}));
}

TEST(MacSection, RawValuesAreExact)
{
    EXPECT_EQ(macSectionFromRaw("journal"), MacSection::journal);
    EXPECT_EQ(macSectionRaw(MacSection::today), "today");
    EXPECT_EQ(macSectionFromRaw("Today"), std::nullopt);
}

} // namespace RowsSelectionTests
