// The helpers every selectable list shares: the row that takes a leaving row's place, the
// Shift-arrow range, the three click operations, the typing test and the set page's names.
#include "TevMac/Kit/MacListKeys.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Kit/MacPageNames.h"
#include "support/RowSelection.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <set>

namespace KitListHelpersTests {
using namespace tev;
using tev::testsupport::rowSelection;

using Sel = MacRowSelection<QString>;
const std::vector<QString> abcde{"a", "b", "c", "d", "e"};

TEST(ListNeighbours, OneLeavingRow)
{
    const std::vector<QString> abc{"a", "b", "c"};
    const struct {
        const char* row;
        std::vector<QString> list;
        std::optional<QString> next;
    } cases[] = {
        {"b", abc, "c"}, {"c", abc, "b"}, {"a", abc, "b"}, {"a", {"a"}, std::nullopt}, {"z", abc, std::nullopt},
        {"a", {"a", "b", "a"}, "b"}, // the first occurrence counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(macNeighbour(QString::fromLatin1(c.row), c.list), c.next) << c.row;
    // Generic over the identifier: UUIDs as the goals and habits lists hold them.
    const QUuid x = QUuid::createUuid(), y = QUuid::createUuid();
    EXPECT_EQ(macNeighbour(y, std::vector<QUuid>{x, y}), x);
}

TEST(ListNeighbours, SeveralLeavingRows)
{
    const struct {
        std::set<QString> leaving;
        std::optional<QString> next;
    } cases[] = {
        {{"b", "c"}, "d"}, {{"d", "e"}, "c"}, {{"b", "d"}, "e"}, {{"a", "b", "c", "d", "e"}, std::nullopt},
        {{}, std::nullopt}, {{"z"}, std::nullopt}, {{"a"}, "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macNeighbourLeaving(c.leaving, abcde), c.next) << QStringList(c.leaving.begin(), c.leaving.end()).join(u',').toStdString();
    // A selection's own id set serves as the leaving set.
    EXPECT_EQ(macNeighbourLeaving(rowSelection({"c", "e"}, "c", "e").ids, abcde), "b"); // nothing stays after e
    EXPECT_EQ(macNeighbourLeaving(rowSelection({"b", "c"}, "b", "c").ids, abcde), "d");
}

TEST(ListNeighbours, ShiftArrowExtension)
{
    Sel s = Sel::only("c");
    EXPECT_TRUE(s.extendLead(1, abcde));
    EXPECT_EQ(s, rowSelection({"c", "d"}, "c", "d"));
    EXPECT_TRUE(s.extendLead(1, abcde));
    EXPECT_EQ(s, rowSelection({"c", "d", "e"}, "c", "e"));
    EXPECT_TRUE(s.extendLead(-1, abcde));
    EXPECT_EQ(s, rowSelection({"c", "d"}, "c", "d"));
    Sel end = rowSelection({"c", "d", "e"}, "c", "e");
    EXPECT_FALSE(end.extendLead(1, abcde)); // the caller beeps
    EXPECT_EQ(end, rowSelection({"c", "d", "e"}, "c", "e"));
    EXPECT_FALSE(end.extendLead(0, abcde));
    EXPECT_FALSE(end.extendLead(1, {}));

    Sel back = Sel::only("c"); // past the anchor: the range on the other side
    EXPECT_TRUE(back.extendLead(-1, abcde));
    EXPECT_TRUE(back.extendLead(-1, abcde));
    EXPECT_EQ(back, rowSelection({"a", "b", "c"}, "c", "a"));

    // A lead that left the list starts over at the first or last row.
    for (const auto& [step, row] : {std::pair{1, "a"}, std::pair{-1, "e"}}) {
        Sel gone = rowSelection({"x"}, "x", "x");
        EXPECT_TRUE(gone.extendLead(step, abcde));
        EXPECT_EQ(gone, Sel::only(row));
    }
    // No lead: the anchor is the moving end; an anchor that left is replaced by the moving end.
    Sel anchorOnly = rowSelection({"b"}, "b", std::nullopt);
    EXPECT_TRUE(anchorOnly.extendLead(1, abcde));
    EXPECT_EQ(anchorOnly, rowSelection({"b", "c"}, "b", "c"));
    Sel leftAnchor = rowSelection({"b", "d"}, "x", "d");
    EXPECT_TRUE(leftAnchor.extendLead(-1, abcde));
    EXPECT_EQ(leftAnchor, rowSelection({"c", "d"}, "d", "c"));
}

TEST(RowSelectionClicks, OnlyToggleAndExtendTo)
{
    EXPECT_EQ(Sel::only("b"), rowSelection({"b"}, "b", "b"));

    Sel alone = Sel::only("b");
    alone.toggle("b", abcde); // the only row toggled away
    EXPECT_EQ(alone, rowSelection({}, "b", std::nullopt));

    Sel lead = rowSelection({"a", "c", "e"}, "a", "e");
    lead.toggle("e", abcde); // the lead goes to the first still selected, not the nearest
    EXPECT_EQ(lead, rowSelection({"a", "c"}, "e", "a"));
    Sel other = rowSelection({"a", "c", "e"}, "a", "e");
    other.toggle("c", abcde); // not the lead: the lead stays
    EXPECT_EQ(other, rowSelection({"a", "e"}, "c", "e"));
    Sel add = rowSelection({"a"}, "a", "a");
    add.toggle("d", abcde);
    EXPECT_EQ(add, rowSelection({"a", "d"}, "d", "d"));

    Sel self = rowSelection({"a", "b"}, "b", "a");
    self.extendTo("b", abcde); // to the anchor itself
    EXPECT_EQ(self, rowSelection({"b"}, "b", "b"));
    Sel down = Sel::only("b"), up = Sel::only("d");
    down.extendTo("d", abcde);
    up.extendTo("b", abcde);
    EXPECT_EQ(down.ids, up.ids); // the same range either way; only the lead differs
    EXPECT_EQ(down.lead, "d");
    EXPECT_EQ(up.lead, "b");
    Sel leftAnchor = rowSelection({"x"}, "x", "x");
    leftAnchor.extendTo("c", abcde);
    EXPECT_EQ(leftAnchor, Sel::only("c"));

    // A toggle (even one that removes) moves the anchor, so Shift extends from it.
    Sel chain = Sel::only("a");
    chain.apply(MacRowClick::toggle, "c", abcde);
    chain.apply(MacRowClick::toggle, "c", abcde);
    chain.apply(MacRowClick::extend, "e", abcde);
    EXPECT_EQ(chain, rowSelection({"c", "d", "e"}, "c", "e"));
}

TEST(TypingTest, WhichKeyPressesType)
{
    const struct {
        QString characters;
        bool types;
    } cases[] = {
        {QStringLiteral("a"), true},
        {QStringLiteral("A"), true},
        {QStringLiteral("é"), true},
        {QStringLiteral("7"), true},
        {QStringLiteral("?"), true},
        {QStringLiteral(" "), true},
        {QStringLiteral("😀"), true},               // a scalar beyond the first plane
        {QString(), false},                         // Qt's arrows and F-keys carry no text
        {QString(QChar(0xF700)), false},            // Up Arrow
        {QString(QChar(0xF708)), false},            // F5
        {QString(QChar(0xF72D)), false},            // Page Down
        {QStringLiteral("\r"), false},
        {QStringLiteral("\t"), false},
        {QStringLiteral("\x1b"), false},
        {QStringLiteral("\b"), false},
        {QStringLiteral("\x7f"), false},
        {QStringLiteral("ab\t"), false},            // one scalar is enough
        {QString(QChar(0x200D)), false},            // zero-width joiner (Cf)
        {QString(QChar(0x85)), false},              // next line
        {QString(QChar(0x2028)), false},
        {QString(QChar(0xD800)), false},            // a lone surrogate
        {QString(QChar(0x0378)), false},            // unassigned
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacTypeToSelect::takesPart(c.characters, {}), c.types) << c.characters.toStdString();
    EXPECT_TRUE(MacTypeToSelect::takesPart(QStringLiteral("a"), Qt::ShiftModifier));
    for (const Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier})
        EXPECT_FALSE(MacTypeToSelect::takesPart(QStringLiteral("a"), m));
}

TEST(SetPageNames, AtMostSixThenTheRestCounted)
{
    const auto names = [](int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("Habit %1").arg(i);
        return out;
    };
    EXPECT_EQ(setPageNames(names(2)), (MacPageNames{names(2), 0}));
    EXPECT_EQ(setPageNames(names(6)), (MacPageNames{names(6), 0}));
    EXPECT_EQ(setPageNames(names(7)), (MacPageNames{names(6), 1}));
    EXPECT_EQ(setPageNames(names(20)), (MacPageNames{names(6), 14}));
    EXPECT_EQ(setPageNames({}), (MacPageNames{{}, 0}));
}

} // namespace KitListHelpersTests
