#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacChordRecorder.h"
#include "TevMac/Kit/MacErrorLine.h"
#include "TevMac/Kit/MacFormFields.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMenuPicker.h"
#include "TevMac/Kit/MacPills.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacSpinner.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/MacSwitch.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "support/ThemePaper.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tev;
using tev::testsupport::ThemePaper;

namespace {

// Every control of the kit on one page of a theme's paper.
class KitContactSheet : public ThemePaper {
public:
    explicit KitContactSheet(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        auto* page = new QVBoxLayout(this);
        page->setContentsMargins(24, 24, 24, 24);
        page->setSpacing(14);

        page->addWidget(new MacCaption("Caption over rows"));
        auto* buttons = new QHBoxLayout;
        primary = new MacActionButton("Save", { MacButtonRole::primary, MacButtonSize::regular });
        buttons->addWidget(primary);
        buttons->addWidget(new MacActionButton("Cancel", { MacButtonRole::secondary, MacButtonSize::regular }));
        buttons->addWidget(new MacActionButton("Later", { MacButtonRole::quiet, MacButtonSize::regular }));
        auto* disabled = new MacActionButton("Disabled", { MacButtonRole::primary, MacButtonSize::regular });
        disabled->setCallerEnabled(false);
        buttons->addWidget(disabled);
        auto* busy = new MacActionButton("Busy", { MacButtonRole::secondary, MacButtonSize::regular });
        busy->setBusy(true);
        buttons->addWidget(busy);
        buttons->addStretch();
        page->addLayout(buttons);

        auto* controls = new QHBoxLayout;
        MacPillGroup::Options track;
        track.track = true;
        controls->addWidget(new MacPillGroup(track, { { 1, "Day" }, { 2, "Week" }, { 3, "Month" } }, 2));
        switchOn = new MacSwitch("On");
        switchOn->setChecked(true);
        controls->addWidget(switchOn);
        controls->addWidget(new MacSwitch("Off"));
        MacPillWord::Options toggle;
        toggle.isToggle = true;
        toggle.isOn = true;
        controls->addWidget(new MacPillWord("Toggle", toggle));
        controls->addWidget(new MacInkButton("Ink button"));
        MacInkButton::Options pill;
        pill.hoverStyle = MacInkButton::HoverStyle::pill;
        controls->addWidget(new MacInkButton("Pill style", pill));
        controls->addWidget(new MacGoToTodayPill);
        controls->addWidget(new MacSpinner(16));
        controls->addStretch();
        page->addLayout(controls);

        auto* fields = new QHBoxLayout;
        auto* name = new QLineEdit("Ada Lovelace");
        fields->addWidget(new MacFormField(QString("Name"), new MacFormFieldSurface(name, false, false)), 1);
        fields->addWidget(new MacFormField(QString("Email"), new MacEmailField("name@example.com", {})), 1);
        fields->addWidget(new MacMenuPicker("Week starts on", { { 1, "Monday" }, { 7, "Sunday" } }, 1));
        fields->addWidget(new MacChordRecorder(MacChord { 49, 0xC0000, " " }));
        page->addLayout(fields);

        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        for (int i = 0; i < 3; ++i) {
            auto* row = new MacRowSurface(new MacTextView(QString("Row %1").arg(i + 1)), 6);
            MacRowState state;
            state.hovering = i == 0;
            state.isSelected = i == 1;
            state.isKeyFocused = i == 1;
            row->setState(state);
            rows->addWidget(row);
        }
        page->addLayout(rows);

        page->addWidget(new MacErrorLine("That code has expired. Ask for a new one.", Qt::AlignHCenter));
        page->addWidget(new MacEmptyLine("Nothing planned for this day yet, so the page stays quiet and well-kept.",
            MacEmptyLine::Size::column));
        page->addWidget(new MacTipCard("Tip: drag a to-do onto another day to move it there.", 0, 16, 12, {}));
        auto* figures = new QHBoxLayout;
        figures->addWidget(new MacFigure(1234, "Best streak"));
        figures->addWidget(new MacFigure(7, "Days"));
        page->addLayout(figures);
        auto* record = new MacFilledRecord(QString("Why I stopped"), new MacTextView("Mornings feel clearer."));
        page->addWidget(record);
        page->addStretch();
    }

    MacActionButton* primary = nullptr;
    MacSwitch* switchOn = nullptr;
};

// Colours differ by at most `tolerance` per channel.
bool kitClose(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(MacKitContactSheet, LightDarkAndGradientPapers)
{
    struct Case {
        const char* name;
        AppTheme theme;
        ColorScheme scheme;
    };
    const Case cases[] = {
        { "light", AppTheme::light(), ColorScheme::light },
        { "dark", AppTheme::dark(), ColorScheme::dark },
        { "gradient", AppTheme::gradient("dusk"), ColorScheme::dark },
    };
    const QString folder = qEnvironmentVariable("TEV_KIT_CONTACT_SHEET_DIR", QDir::tempPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitContactSheet sheet(c.theme, c.scheme);
        sheet.resize(900, 760);
        sheet.show();
        const QImage image = sheet.grab().toImage();
        ASSERT_TRUE(image.save(QDir(folder).filePath(QString("kit-contact-sheet-%1.png").arg(c.name))));

        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(&sheet);
        const QColor ink = macColor(ThemeInkStyle {}.resolve(env));
        const QColor onInk = macColor(ThemeOnInkStyle {}.resolve(env));
        // The primary button's capsule is ink just inside its left end.
        const QPoint capsule = sheet.primary->mapTo(&sheet, QPoint(6, sheet.primary->height() / 2));
        EXPECT_TRUE(kitClose(image.pixelColor(capsule), ink)) << image.pixelColor(capsule).name().toStdString();
        // An on switch: ink track at its left end, the knob in the colour on ink at the right.
        const QPoint track = sheet.switchOn->mapTo(&sheet, QPoint(5, 11));
        EXPECT_TRUE(kitClose(image.pixelColor(track), ink)) << image.pixelColor(track).name().toStdString();
        const QPoint knob = sheet.switchOn->mapTo(&sheet, QPoint(25, 11));
        EXPECT_TRUE(kitClose(image.pixelColor(knob), onInk)) << image.pixelColor(knob).name().toStdString();
        // Ink stands apart from the paper it is drawn on.
        const QColor paper = image.pixelColor(4, 4);
        EXPECT_GT(std::abs(paper.lightness() - ink.lightness()), 100);
    }
}
