#include "TevMac/Theme/GradientSpec.h"
#include "TevMac/Theme/PaperSpec.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tev;

namespace {

QStringList idsOf(const QList<GradientSpec>& specs)
{
    QStringList ids;
    for (const GradientSpec& gradientSpec : specs)
        ids << gradientSpec.id;
    return ids;
}

TEST(ThemeLibrary, PaperListsKeepTheirOrder)
{
    const QList<PaperSpec>& all = PaperSpec::all();
    ASSERT_EQ(all.size(), 37);
    EXPECT_EQ(PaperSpec::soft().size(), 8);
    EXPECT_EQ(PaperSpec::pastel().size(), 10);
    EXPECT_EQ(PaperSpec::rich().size(), 12);
    EXPECT_EQ(PaperSpec::deep().size(), 7);
    EXPECT_EQ(all[0].id, "ivory");
    EXPECT_EQ(all[1].id, "linen");
    EXPECT_EQ(all[7].id, "buttercream");
    EXPECT_EQ(all[8].id, "rose");
    EXPECT_EQ(all.last().id, "slate");
    EXPECT_EQ(PaperSpec::rich().front().id, "scarlet");
    EXPECT_EQ(PaperSpec::deep().front().id, "espresso");
}

TEST(ThemeLibrary, LookupsAreExactAndSeparate)
{
    ASSERT_NE(PaperSpec::byId("ivory"), nullptr);
    EXPECT_EQ(PaperSpec::byId("ivory")->name, "Ivory");
    EXPECT_EQ(PaperSpec::byId("Ivory"), nullptr);
    EXPECT_EQ(PaperSpec::byId(""), nullptr);
    EXPECT_EQ(GradientSpec::byId("ivory"), nullptr);
    EXPECT_EQ(PaperSpec::byId("nebula"), nullptr);
    ASSERT_NE(GradientSpec::byId("nebula"), nullptr);
    EXPECT_EQ(GradientSpec::byId("nebula")->kind, GradientKind::radial(UnitPoint::center()));
    EXPECT_EQ(GradientSpec::byId("pearl")->kind, GradientKind::radial(UnitPoint::top()));
    EXPECT_EQ(GradientSpec::byId("guava")->kind,
        GradientKind::linear(UnitPoint::bottomLeading(), UnitPoint::topTrailing()));
}

TEST(ThemeLibrary, GradientFamiliesListInTableOrder)
{
    EXPECT_EQ(GradientSpec::all().size(), 17);
    EXPECT_EQ(idsOf(GradientSpec::inFamily(GradientFamily::soft)), QStringList({ "dawn", "mist", "pearl" }));
    EXPECT_EQ(idsOf(GradientSpec::inFamily(GradientFamily::vibrant)),
        QStringList({ "sunrise", "meadow", "coral", "sunset", "bloom", "orchard", "guava" }));
    EXPECT_EQ(idsOf(GradientSpec::inFamily(GradientFamily::prism)),
        QStringList({ "voltage", "nebula", "ember", "reef" }));
    EXPECT_EQ(idsOf(GradientSpec::inFamily(GradientFamily::moody)),
        QStringList({ "dusk", "aurora", "nightfall" }));
}

TEST(ThemeLibrary, EveryColourIsOpaqueDisplayP3AndIdsAreUnique)
{
    QSet<QString> paperIds;
    for (const PaperSpec& paper : PaperSpec::all()) {
        EXPECT_EQ(paper.base.space, ThemeColorSpace::displayP3) << paper.id.toStdString();
        EXPECT_EQ(paper.base.a, 1.0);
        paperIds.insert(paper.id);
    }
    EXPECT_EQ(paperIds.size(), 37);
    QSet<QString> gradientIds;
    for (const GradientSpec& gradient : GradientSpec::all()) {
        EXPECT_GE(gradient.stops.size(), 2);
        for (const ThemeRGBA& stop : gradient.stops) {
            EXPECT_EQ(stop.space, ThemeColorSpace::displayP3) << gradient.id.toStdString();
            EXPECT_EQ(stop.a, 1.0);
        }
        gradientIds.insert(gradient.id);
    }
    EXPECT_EQ(gradientIds.size(), 17);
}

TEST(ThemeLibrary, StopsAreSpreadEvenly)
{
    EXPECT_EQ(GradientSpec::byId("sunrise")->stopLocations(), QList<double>({ 0.0, 0.5, 1.0 }));
    EXPECT_EQ(GradientSpec::byId("dawn")->stopLocations(), QList<double>({ 0.0, 1.0 }));
}

TEST(ThemeLibrary, RawValuesParseExactly)
{
    EXPECT_EQ(gradientFamilyFromRawValue("Prism"), GradientFamily::prism);
    EXPECT_EQ(gradientFamilyFromRawValue("prism"), std::nullopt);
    EXPECT_EQ(rawValue(GradientFamily::moody), "Moody");
    EXPECT_EQ(themeColorSpaceFromRawValue("displayP3"), ThemeColorSpace::displayP3);
    EXPECT_EQ(themeColorSpaceFromRawValue("sRGB"), ThemeColorSpace::sRGB);
    EXPECT_EQ(themeColorSpaceFromRawValue("srgb"), std::nullopt);
}

} // namespace
