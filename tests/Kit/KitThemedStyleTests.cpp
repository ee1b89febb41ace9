// The application-wide themed style and the text fields that follow appearance changes.

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacThemedStyle.h"
#include "TevMac/Theme/ThemeEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace KitThemedStyleTests {
using namespace tev;

QColor themedInk(ColorScheme scheme)
{
    return macColor(macInkColor(AppTheme::adaptive(), scheme, false));
}

// The shared environment back to light and the adaptive theme after each test.
struct ThemedStyle : ::testing::Test {
    ThemeEnvironment& env = ThemeEnvironment::shared();
    ~ThemedStyle() override
    {
        env.setSystemColorScheme(ColorScheme::light);
        env.setCurrentTheme(AppTheme::adaptive());
    }
};

// A field built while the window was light follows it to dark and back, whatever it is (a
// line, a multi-line editor, one with a style sheet); the roles it does not own still follow
// the window's palette.
TEST_F(ThemedStyle, TextFieldsFollowTheWindowsScheme)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    auto* notes = new QPlainTextEdit;
    auto* styled = new QLineEdit;
    styled->setStyleSheet(QStringLiteral("QLineEdit { border: none; }"));
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(notes), static_cast<QWidget*>(styled)}) {
        column->addWidget(field);
        macFollowThemeInk(field);
    }
    ColorSchemeKey::set(&window, ColorScheme::light);
    window.show();
    for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        ColorSchemeKey::set(&window, scheme);
        QPalette windowPalette;
        windowPalette.setColor(QPalette::Window, scheme == ColorScheme::dark ? Qt::black : Qt::white);
        window.setPalette(windowPalette);
        macSendAppearanceChange();
        for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(notes), static_cast<QWidget*>(styled)}) {
            SCOPED_TRACE(field->metaObject()->className());
            EXPECT_EQ(field->palette().color(QPalette::Text), themedInk(scheme));
            EXPECT_EQ(field->palette().color(QPalette::Base).alpha(), 0);
            if (field != styled) {
                EXPECT_EQ(field->palette().color(QPalette::Window), windowPalette.color(QPalette::Window));
            }
        }
    }
}

// Windows without a band of their own (a menu, a popover) take the theme's paper and ink when
// polished and again after a change of appearance; a banded window is left to its band.
TEST_F(ThemedStyle, WindowsWithoutABandWearThePaperAndFollowChanges)
{
    auto* style = new MacThemedStyle(env);
    QWidget banded;
    banded.setProperty(macWindowBandProperty, true);
    const QPalette bandsOwn = banded.palette();
    QMenu menu;
    QWidget popover(nullptr, Qt::Popup);
    QWidget ownPaper(nullptr, Qt::Popup);
    QPalette own;
    own.setColor(QPalette::Window, Qt::magenta);
    ownPaper.setPalette(own);
    for (QWidget* w : {static_cast<QWidget*>(&menu), &popover, &banded, &ownPaper})
        style->polish(w);
    const auto paperOf = [](ColorScheme scheme) {
        return macColor(AppTheme::adaptive().surfaceColor(scheme)).toRgb();
    };
    EXPECT_EQ(menu.palette().color(QPalette::Window), paperOf(ColorScheme::light));
    EXPECT_EQ(popover.palette().color(QPalette::WindowText).rgb(), themedInk(ColorScheme::light).rgb());
    EXPECT_EQ(banded.palette(), bandsOwn);

    env.setSystemColorScheme(ColorScheme::dark);
    QCoreApplication::processEvents(); // the style follows on the next turn, after the bands
    EXPECT_EQ(menu.palette().color(QPalette::Window), paperOf(ColorScheme::dark));
    EXPECT_EQ(menu.palette().color(QPalette::ToolTipBase), paperOf(ColorScheme::dark));
    EXPECT_EQ(popover.palette().color(QPalette::Text).rgb(), themedInk(ColorScheme::dark).rgb());
    EXPECT_EQ(banded.palette(), bandsOwn);
    EXPECT_EQ(ownPaper.palette().color(QPalette::Window), QColor(Qt::magenta));
    delete style;
}

// A bar's overflow button takes the kit's "more" symbol, drawn in the ink of the bar as it is
// when painted.
TEST_F(ThemedStyle, OverflowButtonIconIsTheKitSymbolInTheBarsInk)
{
    MacThemedStyle style(env);
    QWidget bar;
    const auto inkOf = [](const QIcon& icon) {
        const QImage image = icon.pixmap(QSize(32, 32)).toImage();
        QColor ink;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() == 255) {
                    ink = c;
                    ++painted;
                }
        return std::make_pair(painted, ink.rgb());
    };
    for (const QColor ink : {QColor(Qt::red), QColor(Qt::blue)}) {
        QPalette palette = bar.palette();
        palette.setColor(QPalette::WindowText, ink);
        bar.setPalette(palette);
        for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            const auto [painted, colour] = inkOf(style.standardIcon(icon, nullptr, &bar));
            EXPECT_GT(painted, 0);
            EXPECT_EQ(colour, ink.rgb());
        }
    }
}

} // namespace KitThemedStyleTests
