#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacPaperPanel.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "support/ThemePaper.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <gtest/gtest.h>

namespace KitPanelsTests {
using namespace tev;
using tev::testsupport::ThemePaper;

ThemeEnvironmentValues panelEnv(AppTheme theme, ColorScheme scheme, bool contrast = false)
{
    ThemeEnvironmentValues env;
    env.appTheme = theme;
    env.colorScheme = scheme;
    env.increasedContrast = contrast;
    return env;
}

QWidget* panelFiller(QSize size)
{
    auto* w = new QWidget;
    w->setFixedSize(size);
    return w;
}

// `over` at `alpha` over `base`, per channel.
QColor panelOver(QColor base, QColor over, double alpha)
{
    auto mix = [&](int b, int o) { return int(std::lround(b * (1 - alpha) + o * alpha)); };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()), mix(base.blue(), over.blue()));
}

bool panelClose(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString panelGrabFolder()
{
    return qEnvironmentVariable("TEV_KIT_CONTACT_SHEET_DIR", QDir::tempPath());
}

TEST(MacPaperStyles, LiftAndLighterPaperByThemeAndScheme)
{
    // Lift: white on dark, the accent on light; 6 %, 9.6 % with increased contrast.
    const ThemeRGBA darkLift = MacPanelLiftStyle {}.resolve(panelEnv(AppTheme::dark(), ColorScheme::light));
    EXPECT_EQ(darkLift, ThemeRGBA::srgb(1, 1, 1, 0.06));
    EXPECT_DOUBLE_EQ(MacPanelLiftStyle {}.resolve(panelEnv(AppTheme::adaptive(), ColorScheme::dark, true)).a, 0.096);
    const ThemeRGBA accent = AppTheme::light().derivedPalette(ColorScheme::light).accent;
    EXPECT_EQ(MacPanelLiftStyle {}.resolve(panelEnv(AppTheme::light(), ColorScheme::dark)), accent.withOpacity(0.06));

    struct Case {
        AppTheme theme;
        ColorScheme scheme;
        int r, g, b;
    };
    const Case fixed[] = {
        { AppTheme::light(), ColorScheme::dark, 253, 248, 236 },
        { AppTheme::dark(), ColorScheme::light, 46, 34, 27 },
        { AppTheme::adaptive(), ColorScheme::light, 253, 248, 236 },
        { AppTheme::adaptive(), ColorScheme::dark, 46, 34, 27 },
    };
    for (const Case& c : fixed)
        EXPECT_EQ(MacLighterPaperStyle {}.resolve(panelEnv(c.theme, c.scheme)),
                  ThemeRGBA::srgb(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1));

    // A grey has no chroma to lose: only its OKLab lightness rises, by 0.03.
    const ThemeRGBA grey = MacLighterPaperStyle::lightened(ThemeRGBA::srgb(0.5, 0.5, 0.5, 0.8));
    EXPECT_NEAR(grey.r, 0.5350084376168852, 1e-6);
    EXPECT_NEAR(grey.g, grey.r, 1e-6);
    EXPECT_NEAR(grey.b, grey.r, 1e-6);
    EXPECT_DOUBLE_EQ(grey.a, 0.8);
    // Lightening never leaves the displayable range, and a paper theme goes through it.
    const ThemeRGBA white = MacLighterPaperStyle::lightened(ThemeRGBA::srgb(1, 1, 1));
    EXPECT_DOUBLE_EQ(white.r, 1);
    const ThemeEnvironmentValues ivory = panelEnv(AppTheme::paper("ivory"), ColorScheme::light);
    EXPECT_EQ(MacLighterPaperStyle {}.resolve(ivory),
              MacLighterPaperStyle::lightened(AppTheme::paper("ivory").baseRGBA(ColorScheme::light).color));
}

TEST(MacPaperPanel, AlignsOnlyOnAGradientInsideTheMainWindow)
{
    ThemePaper window(AppTheme::gradient("dusk"), ColorScheme::dark);
    auto* panel = new MacPaperPanel(12, &window);
    EXPECT_FALSE(panel->usesAlignedPaper()) << "no window size published yet";
    MacWindowPaperSpace::install(&window);
    window.resize(600, 400);
    window.show();
    EXPECT_EQ(MacEnvironment::read<MacEnv::WindowSize>(panel), QSizeF(600, 400));
    EXPECT_TRUE(panel->usesAlignedPaper());
    EXPECT_TRUE(panel->showsShadow());
    EXPECT_TRUE(MacEnvironment::read<MacEnv::RowsOnPanel>(panel));

    MacEnvironment::set<MacEnv::PaperPanelInWindow>(panel, true);
    EXPECT_FALSE(panel->usesAlignedPaper());
    EXPECT_FALSE(panel->showsShadow());
    EXPECT_EQ(panel->shadowRoom(), QMargins());

    MacPaperPanel solid(12);
    AppThemeKey::set(&solid, AppTheme::paper("ivory"));
    MacEnvironment::set<MacEnv::WindowSize>(&solid, QSizeF(600, 400));
    EXPECT_FALSE(solid.usesAlignedPaper());

    // A panel that is its own floating tool window: plain paper and no shadow.
    MacPaperPanel floating(12, nullptr);
    floating.setWindowFlags(Qt::Tool);
    AppThemeKey::set(&floating, AppTheme::gradient("dusk"));
    MacEnvironment::set<MacEnv::WindowSize>(&floating, QSizeF(600, 400));
    EXPECT_TRUE(floating.inWindow());
    EXPECT_FALSE(floating.usesAlignedPaper());
}

TEST(MacPaperPanel, TwoPanelsShowOneGradientThatStaysWithTheWindow)
{
    const AppTheme dusk = AppTheme::gradient("dusk");
    ThemePaper window(dusk, ColorScheme::dark);
    MacWindowPaperSpace::install(&window);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(40, 60, 40, 60);
    row->setSpacing(0);
    auto* left = new MacPaperPanel(12);
    left->setContent(panelFiller(QSize(300, 220)));
    auto* right = new MacPaperPanel(12);
    right->setContent(panelFiller(QSize(300, 220)));
    row->addWidget(left);
    row->addWidget(right);
    row->addStretch();
    window.resize(900, 420);
    window.show();

    QImage reference(window.size(), QImage::Format_ARGB32);
    {
        QPainter p(&reference);
        ThemeBackgroundView { dusk, ColorScheme::dark }.paint(p, QRectF(window.rect()));
    }
    auto expectCut = [&](const QImage& shot, MacPaperPanel* panel, const char* which) {
        const QRectF card = panel->cardRect();
        for (QPointF local : { card.topLeft() + QPointF(20, 20), card.center(), card.bottomRight() - QPointF(20, 20) }) {
            const QPoint at = panel->mapTo(&window, local.toPoint());
            const QColor expected = panelOver(reference.pixelColor(at), Qt::white, 0.06);
            EXPECT_TRUE(panelClose(shot.pixelColor(at), expected))
                << which << " at " << at.x() << "," << at.y() << ": " << shot.pixelColor(at).name().toStdString()
                << " vs " << expected.name().toStdString();
        }
    };
    const QImage shot = window.grab().toImage();
    shot.save(QDir(panelGrabFolder()).filePath("kit-panels-gradient.png"));
    expectCut(shot, left, "left");
    expectCut(shot, right, "right");

    // Moved within the window, the panel shows the gradient of its new place.
    row->setContentsMargins(140, 20, 0, 20);
    window.resize(1000, 420);
    QApplication::processEvents();
    reference = QImage(window.size(), QImage::Format_ARGB32);
    {
        QPainter p(&reference);
        ThemeBackgroundView { dusk, ColorScheme::dark }.paint(p, QRectF(window.rect()));
    }
    expectCut(window.grab().toImage(), right, "moved");
}

TEST(MacPaperPanel, AFloatingPanelPaintsItsOwnPlainPaper)
{
    const AppTheme dusk = AppTheme::gradient("dusk");
    MacPaperPanel floating(12, nullptr);
    floating.setWindowFlags(Qt::Tool);
    AppThemeKey::set(&floating, dusk);
    ColorSchemeKey::set(&floating, ColorScheme::dark);
    MacEnvironment::set<MacEnv::WindowSize>(&floating, QSizeF(1400, 900));
    floating.setContent(panelFiller(QSize(320, 160)));
    floating.show();
    const QImage shot = floating.grab().toImage();
    shot.save(QDir(panelGrabFolder()).filePath("kit-panel-floating.png"));

    QImage reference(floating.size(), QImage::Format_ARGB32);
    {
        QPainter p(&reference);
        ThemeBackgroundView { dusk, ColorScheme::dark }.paint(p, QRectF(floating.rect()));
    }
    for (QPoint at : { QPoint(20, 20), QPoint(160, 80), QPoint(300, 140) }) {
        const QColor expected = panelOver(reference.pixelColor(at), Qt::white, 0.06);
        EXPECT_TRUE(panelClose(shot.pixelColor(at), expected)) << at.x() << "," << at.y();
    }
}

TEST(MacPopoverBackground, FollowsTheCurrentThemeNotItsEnvironment)
{
    ThemeEnvironment themes;
    themes.setCurrentTheme(AppTheme::light());
    QWidget host;
    AppThemeKey::set(&host, AppTheme::light());
    auto* background = new MacPopoverBackground(MacPopoverBackground::Surface::paper, &themes, &host);
    background->resize(80, 40);
    const QColor light = background->grab().toImage().pixelColor(40, 20);
    themes.setCurrentTheme(AppTheme::dark());
    const QColor dark = background->grab().toImage().pixelColor(40, 20);
    EXPECT_GT(light.lightness() - dark.lightness(), 120);
}

} // namespace KitPanelsTests
