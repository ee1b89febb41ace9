#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacDoorRow.h"
#include "TevMac/Kit/MacDragChip.h"
#include "TevMac/Kit/MacFactRow.h"
#include "TevMac/Kit/MacFootNotice.h"
#include "TevMac/Kit/MacFormFields.h"
#include "TevMac/Kit/MacGate.h"
#include "TevMac/Kit/MacInkSlider.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPaperPanel.h"
#include "TevMac/Kit/MacPortraitDisc.h"
#include "TevMac/Kit/MacProfilePhotoImage.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacSwitch.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacWordmark.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "support/ThemePaper.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace KitSecondSheetTests {
using namespace tev;
using tev::testsupport::ThemePaper;

// A window of a theme's paper, its size published for aligned paper.
class SecondSheetWindow : public ThemePaper {
public:
    SecondSheetWindow(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        MacWindowPaperSpace::install(this);
    }
};

struct SecondSheetCase {
    const char* name;
    AppTheme theme;
    ColorScheme scheme;
};

const SecondSheetCase secondSheetCases[] = {
    { "light", AppTheme::light(), ColorScheme::light },
    { "dark", AppTheme::dark(), ColorScheme::dark },
    { "gradient", AppTheme::gradient("dusk"), ColorScheme::dark },
};

QString secondSheetPath(const QString& file)
{
    return QDir(qEnvironmentVariable("TEV_KIT_CONTACT_SHEET_DIR", QDir::tempPath())).filePath(file);
}

class NoPhotos : public MacProfilePhotoImages {
public:
    std::optional<QImage> image(const QByteArray&, int) const override { return std::nullopt; }
    void load(const QByteArray&, int) override {}
};

// Rows, search, discs, tiles, slider, chip and a notice on one page; a sheet over a second
// window; a lock gate in a third.
TEST(MacKitSecondSheet, NoticeSheetAndGateOnThreePapers)
{
    NoPhotos photos;
    MacSteppedAnimationClock clock;
    for (const SecondSheetCase& c : secondSheetCases) {
        SCOPED_TRACE(c.name);
        SecondSheetWindow page(c.theme, c.scheme);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(28, 24, 28, 24);
        column->setSpacing(10);
        auto* head = new QHBoxLayout;
        head->addWidget(new MacWordmark(90));
        head->addStretch();
        MacSearchField::Options search;
        search.prompt = "Search notes";
        auto* field = new MacSearchField(search);
        field->setFixedWidth(240);
        field->setText("garden");
        head->addWidget(field);
        head->addWidget(new MacSearchButton("Search", "Search", {}));
        auto* disc = new MacPortraitDisc(40, &photos);
        disc->setProfile(std::nullopt, QString("ada"));
        head->addWidget(disc);
        auto* heart = new MacPortraitDisc(40, &photos);
        heart->setProfile(std::nullopt, std::nullopt);
        head->addWidget(heart);
        column->addLayout(head);

        MacFactRow::Options backup;
        backup.detail = QString("Copies your planner to the server every night, so a lost Mac loses nothing.");
        backup.isWorking = true;
        column->addWidget(new MacFactRow("Nightly backup", backup, new MacSwitch("Backup")));
        MacFactRow::Options since;
        since.detail = QString("Since 12 March 2024");
        since.detailRole = MacRowDetailRole::fact;
        column->addWidget(new MacFactRow("Member", since, new MacTextView("Plus")));
        MacDoorRow::Options door;
        door.value = QString("ada@example.com");
        door.detail = QString("Where sign-in codes are sent.");
        column->addWidget(new MacDoorRow("E-mail", door, {}));
        MacDoorRow::Options verb;
        verb.mark = MacDoorMark::verbMark("Export");
        verb.marksAlert = true;
        column->addWidget(new MacDoorRow("Export everything", verb, {}));
        MacDoorRow::Options open;
        open.mark = MacDoorMark::disclosure(true);
        column->addWidget(new MacDoorRow("Advanced", open, {}));

        auto* tiles = new QHBoxLayout;
        MacGhostTile::Options ghost;
        ghost.size = 44;
        tiles->addWidget(new MacGhostTile(ghost));
        ghost.emphasized = true;
        tiles->addWidget(new MacGhostAddTile(ghost, 16));
        tiles->addWidget(new MacMoreDisc);
        auto* slider = new MacInkSlider(1.6, 1, 3, "Zoom");
        slider->setFixedWidth(180);
        tiles->addWidget(slider);
        MacDragChip::Options chip;
        chip.font = TevFontMemo::system(14, TevFontMemo::Weight::medium);
        chip.count = 3;
        auto* chipView = new MacDragChip("Water the tomatoes", c.theme, chip);
        chipView->setFixedSize(chipView->sizeHint());
        tiles->addWidget(chipView);
        tiles->addStretch();
        column->addLayout(tiles);
        column->addStretch();
        auto* notice = new MacFootNotice({ "An update is ready",
                                           QString("Tev 2.4 brings calmer notices. Restart when it suits you."),
                                           MacFootNoticeLink { "What's new", {} },
                                           { { "Later", MacFootNoticeAct::Role::dismiss, {} },
                                             { "Restart now", MacFootNoticeAct::Role::secondary, {} } },
                                           std::nullopt });
        column->addWidget(notice);
        page.resize(760, 720);
        page.show();
        QApplication::processEvents();
        const QImage shot = page.grab().toImage();
        ASSERT_TRUE(shot.save(secondSheetPath(QString("kit-second-page-%1.png").arg(c.name))));
        EXPECT_EQ(notice->height(), notice->heightForWidth(notice->width())) << "a page's layout gives the notice its height";
        // The notice's card stands apart from the page by its lift: never the page's own colour.
        const QPoint inCard = notice->panel()->mapTo(&page, notice->panel()->cardRect().topLeft().toPoint() + QPoint(6, 30));
        EXPECT_NE(shot.pixelColor(inCard), shot.pixelColor(inCard.x(), 4));

        SecondSheetWindow host(c.theme, c.scheme);
        host.resize(620, 520);
        host.show();
        auto* content = new QWidget;
        auto* form = new QVBoxLayout(content);
        form->setContentsMargins(0, 0, 0, 0);
        form->addWidget(new MacFormField(QString("Current password"),
                                         new MacFormFieldSurface(new QLineEdit("correct horse"), false, false)));
        MacFactRow::Options hint;
        hint.detail = QString("At least twelve characters, or four words.");
        form->addWidget(new MacFactRow("New password", hint));
        MacSheetButtons::Options buttons;
        buttons.cancelTitle = "Cancel";
        buttons.confirmTitle = "Change password";
        buttons.isBusy = true;
        auto* sheet = new MacSheet(MacSheetWidth::standard(), "Change password",
                                   QString("Your notes stay encrypted, and other devices sign in again."), content,
                                   new MacSheetButtons(buttons));
        MacSheetOverlay::present(&host, sheet);
        QApplication::processEvents();
        ASSERT_TRUE(host.grab().save(secondSheetPath(QString("kit-sheet-%1.png").arg(c.name))));
        MacSentenceText* subtitle = sheet->title()->subtitleView();
        EXPECT_EQ(subtitle->height(), subtitle->heightForWidth(subtitle->width())) << "both clause lines show";

        SecondSheetWindow locked(c.theme, c.scheme);
        auto* lockLayout = new QVBoxLayout(&locked);
        lockLayout->setContentsMargins(0, 0, 0, 0);
        lockLayout->addWidget(new MacLockGateBody("Tev is locked", MacUnlockTitleRule::Surface::app, {}, MacLockGateFacts {}), 1);
        auto* corner = new MacFirstRunCorner(new MacTextView("Help"), &locked);
        locked.resize(620, 420);
        corner->setGeometry(locked.rect());
        locked.show();
        clock.advanceBy(400);
        QApplication::processEvents();
        ASSERT_TRUE(locked.grab().save(secondSheetPath(QString("kit-gate-%1.png").arg(c.name))));
    }
}

} // namespace KitSecondSheetTests
