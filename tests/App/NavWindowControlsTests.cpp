// Appearance per window and printing: the band follows the desktop while the theme forces
// nothing; print jobs lay notes out on zero-margin Letter or A4 pages.

#include "Platform/Desktop/DesktopAppearance.h"
#include "TevMac/App/MacWindowBand.h"
#include "TevMac/App/MacWindowControls.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QFile>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>
#include <gtest/gtest.h>

namespace NavWindowControlsTests {
using namespace tev;

class FakeAppearance final : public DesktopAppearance {
public:
    std::optional<bool> dark;
    std::optional<bool> prefersDark() const override { return dark; }
    void set(std::optional<bool> value)
    {
        dark = value;
        emit changed();
    }
};

TEST(NavWindowBand, AdaptiveFollowsTheDesktopAForcedSchemeStays)
{
    ThemeEnvironment environment;
    FakeAppearance appearance;
    appearance.dark = false;
    MacBand band(environment, &appearance);
    QWidget window;
    MacWindowBand windowBand(&window, band, environment);
    QSignalSpy spy(&band, &MacBand::schemeChanged);

    EXPECT_EQ(ColorSchemeKey::read(&window), ColorScheme::light);
    appearance.set(true);
    EXPECT_EQ(band.scheme(), ColorScheme::dark);
    EXPECT_EQ(environment.systemColorScheme(), ColorScheme::dark);
    EXPECT_EQ(ColorSchemeKey::read(&window), ColorScheme::dark);
    EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 128);
    appearance.set(true);
    EXPECT_EQ(spy.size(), 1);

    environment.setCurrentTheme(AppTheme::dark());
    appearance.set(false);
    EXPECT_EQ(band.scheme(), ColorScheme::light);
    EXPECT_EQ(ColorSchemeKey::read(&window), ColorScheme::dark);
}

TEST(NavWindowControls, AppearanceOfAThemeAndPresentedContent)
{
    EXPECT_FALSE(macAppearanceScheme(AppTheme::adaptive()));
    EXPECT_EQ(macAppearanceScheme(AppTheme::dark()), ColorScheme::dark);
    QWidget content;
    macPresentationBackground(&content, AppTheme::dark());
    EXPECT_EQ(AppThemeKey::read(&content), AppTheme::dark());
}

TEST(NavWindowControls, PrintJobsOnLetterAndA4WithoutMargins)
{
    QTemporaryDir dir;
    const QList<Block> note { Block::make(BlockType::paragraph, { InlineSpan(QStringLiteral("Buy bread")) }) };
    struct Case {
        bool letter;
        QSizeF points;
    };
    for (const Case c : { Case { true, { 612, 792 } }, Case { false, { 595.2756, 841.8898 } } }) {
        const auto operation = macPrintOperation(QStringLiteral("  Groceries "), note, c.letter);
        ASSERT_TRUE(operation);
        EXPECT_EQ(operation->jobTitle(), QStringLiteral("Groceries"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath(c.letter ? QStringLiteral("l.pdf") : QStringLiteral("a.pdf"));
        printer.setOutputFileName(file);
        ASSERT_TRUE(operation->print(printer));
        const QSizeF size = printer.pageLayout().fullRectPoints().size();
        EXPECT_NEAR(size.width(), c.points.width(), 1.0);
        EXPECT_NEAR(size.height(), c.points.height(), 1.0);
        EXPECT_EQ(printer.pageLayout().margins(), QMarginsF());
        EXPECT_EQ(printer.docName(), QStringLiteral("Groceries"));
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    }
    const auto untitled = macPrintOperation(QString(), note, true);
    ASSERT_TRUE(untitled);
    EXPECT_FALSE(untitled->jobTitle().isEmpty());
}

} // namespace NavWindowControlsTests
