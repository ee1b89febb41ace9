#include "TevMac/Kit/MacBalancedText.h"
#include "TevMac/Kit/MacErrorLine.h"
#include "TevMac/Kit/MacFormFields.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacTexts.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tev;

namespace {

// A sentence of `length` points that wraps like words of 10 points: its height is one
// 20-point line per started line.
struct FakeText {
    double length;
    int probes = 0;
    double heightAt(double width)
    {
        ++probes;
        return 20 * std::ceil((length / 10) / std::floor(width / 10));
    }
};

} // namespace

TEST(MacBalancedText, BalancesWithinTenMeasurements)
{
    struct Case {
        std::optional<double> proposed;
        double measure;
        double length;
        double expected;
        int maxProbes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { std::nullopt, 540, 300, 300, 0 },  // fits: natural width, no probe
        { std::nullopt, 540, 700, 350, 9 },  // two even lines instead of 540 + 160
        { 400, 540, 700, 350, 9 },           // the proposal is the limit when narrower
        { 0, 540, 700, 0, 0 },               // nothing offered: nothing probed
        { inf, inf, 700, 700, 0 },           // unbounded: one line
    };
    for (const Case& c : cases) {
        FakeText text { c.length };
        const double w = MacBalancedText::balancedWidth(c.proposed, c.measure, c.length,
            [&](double width) { return text.heightAt(width); });
        SCOPED_TRACE(c.length);
        EXPECT_LE(text.probes, c.maxProbes);
        if (c.expected == 350) {
            // The narrowest whole-point width that still needs two lines, within 60-100 %.
            EXPECT_GE(w, 350);
            EXPECT_LE(w, 354);
        } else {
            EXPECT_DOUBLE_EQ(w, c.expected);
        }
    }
}

TEST(MacSentenceText, CandidatesBySentencesAndClauses)
{
    const QString a = "A" + QString(18, 'a'), b = "B" + QString(48, 'b'), c = "C" + QString(28, 'c');
    const QString three = a + ". " + b + ". " + c + ".";
    // 20 | 50 30 has a longer line (81) than 20 50 | 30 (71): it comes second.
    EXPECT_EQ(MacSentenceText::candidates(three, 2, false),
        QStringList({ a + ". " + b + ".\n" + c + ".", a + ".\n" + b + ". " + c + "." }));
    EXPECT_EQ(MacSentenceText::candidates("One thing. Another.", 2, false), QStringList({ "One thing.\nAnother." }));
    EXPECT_TRUE(MacSentenceText::candidates("Just one sentence here.", 2, false).isEmpty());
    EXPECT_EQ(MacSentenceText::candidates("We looked everywhere, and found nothing at all.", 2, true),
        QStringList({ "We looked everywhere,\nand found nothing at all." }));
    // Uneven clauses are dropped.
    EXPECT_TRUE(MacSentenceText::candidates("Hi, this clause is much much longer.", 2, true).isEmpty());
}

TEST(MacKitText, FigureCaptionFieldFontsAndMeasuringText)
{
    EXPECT_TRUE(MacFigure::captionIsOneWord(""));
    EXPECT_TRUE(MacFigure::captionIsOneWord("Streak"));
    EXPECT_FALSE(MacFigure::captionIsOneWord("Best streak"));
    EXPECT_EQ(MacGrowingTextEdit::measuringText(""), " ");
    EXPECT_EQ(MacGrowingTextEdit::measuringText("a\n"), "a\n ");
    EXPECT_EQ(MacGrowingTextEdit::measuringText("ab"), "ab");
    EXPECT_EQ(MacFormFieldSurface::fieldFont(true, true), MacFormFieldSurface::fieldFont(false, true));
    EXPECT_EQ(MacFormFieldSurface::fieldFont(true, false).weight(), QFont::Medium);
    EXPECT_EQ(MacFormFieldSurface::fieldFont(false, false).weight(), QFont::Normal);
    EXPECT_NE(MacFormFieldSurface::fieldFont(true, false).family(), MacFormFieldSurface::fieldFont(false, false).family());
}

TEST(MacHangingMarkLayout, CentresTheWordsAndHangsTheMark)
{
    const MacHangingMarkGeometry::Child mark { QSizeF(16, 16), 13 };
    auto words = [](double ideal, double baseline) {
        return [=](std::optional<double> w) {
            const double width = w ? std::min(*w, ideal) : ideal;
            const double lines = std::ceil(ideal / width);
            return MacHangingMarkGeometry::Child { QSizeF(width, 18 * lines), baseline };
        };
    };
    // Short words in a wide box: centred, the mark 6 before them.
    auto g = MacHangingMarkGeometry::measure(400, 6, mark, words(100, 14));
    EXPECT_DOUBLE_EQ(g.words.x(), 150);
    EXPECT_DOUBLE_EQ(g.mark.x(), 150 - 22);
    EXPECT_DOUBLE_EQ(g.mark.y(), 1); // the words' lower baseline pushes the mark down
    EXPECT_DOUBLE_EQ(g.words.y(), 0);
    // Words that fill the box start at the lead, never under the mark.
    g = MacHangingMarkGeometry::measure(200, 6, mark, words(500, 12));
    EXPECT_DOUBLE_EQ(g.words.x(), 22);
    EXPECT_DOUBLE_EQ(g.mark.x(), 0);
    EXPECT_DOUBLE_EQ(g.words.y(), 1);
    EXPECT_DOUBLE_EQ(g.totalHeight, 1 + 18 * 3);
    // Unbounded: room for the mark on both sides.
    g = MacHangingMarkGeometry::measure(std::nullopt, 6, mark, words(100, 14));
    EXPECT_DOUBLE_EQ(g.totalWidth, 144);
    EXPECT_DOUBLE_EQ(g.words.x(), 22);

    MacHangingMarkLayout one(6);
    one.addWidget(new QWidget);
    EXPECT_EQ(one.sizeHint(), QSize(0, 0));
    QWidget host;
    auto* three = new MacHangingMarkLayout(6, &host);
    for (int i = 0; i < 3; ++i)
        three->addWidget(new QWidget(&host));
    EXPECT_EQ(three->sizeHint(), QSize(0, 0));
    EXPECT_EQ(three->heightForWidth(300), 0);
}

TEST(MacTipRule, OnlyRapidEntryOutlivesTheTour)
{
    EXPECT_FALSE(macTipIsHidden(false, MacTipKind::rapidEntry, "tour"));
    EXPECT_TRUE(macTipIsHidden(true, MacTipKind::rapidEntry, "tour"));
    for (MacTipKind kind : { MacTipKind::today, MacTipKind::goals, MacTipKind::countdowns, MacTipKind::habits,
             MacTipKind::notes, MacTipKind::journal }) {
        EXPECT_TRUE(macTipIsHidden(false, kind, "tour"));
        EXPECT_FALSE(macTipIsHidden(false, kind, "page"));
        EXPECT_TRUE(macTipIsHidden(true, kind, "page"));
    }
}
