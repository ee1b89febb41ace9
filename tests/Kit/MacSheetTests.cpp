#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacSpinner.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace MacSheetTests {
using namespace tev;

QWidget* sheetContent(int height)
{
    auto* w = new QWidget;
    w->setMinimumHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* field = new QLineEdit(w);
    field->setObjectName("field");
    return w;
}

struct SheetCalls {
    int confirmed = 0;
    int cancelled = 0;
};

MacSheetButtons* sheetButtons(SheetCalls& calls, bool destructive = false)
{
    MacSheetButtons::Options o;
    o.cancelTitle = "Cancel";
    o.confirmTitle = destructive ? "Delete" : "Save";
    o.confirmIsDestructive = destructive;
    o.onCancel = [&calls] { ++calls.cancelled; };
    o.onConfirm = [&calls] { ++calls.confirmed; };
    return new MacSheetButtons(o);
}

TEST(MacSheet, WidthAndHeightCap)
{
    EXPECT_DOUBLE_EQ(MacSheetWidth::standard().points(), 440);
    EXPECT_DOUBLE_EQ(MacSheetWidth::readingWidth(520).points(), 520);
    EXPECT_EQ(MacSheet::heightCap(700), 640);
    EXPECT_EQ(MacSheet::heightCap(50), 0);
    EXPECT_EQ(MacSheet::heightCap(std::nullopt), std::nullopt);

    struct Case {
        double content, visible;
        bool overflows;
    };
    for (const Case& c : { Case { 100.5, 100, false }, Case { 100.6, 100, true }, Case { 80, 100, false } })
        EXPECT_EQ(MacSheetBody::overflows(c.content, c.visible), c.overflows) << c.content;

    SheetCalls calls;
    MacSheet free(MacSheetWidth::readingWidth(520), "Title", std::nullopt, sheetContent(900), sheetButtons(calls));
    EXPECT_EQ(free.width(), 520);
    EXPECT_GT(free.sizeHint().height(), 900) << "no host height: the sheet grows with its content";
}

TEST(MacSheet, OverlayCapsTheCardAndTheBodyScrollsWithAFade)
{
    SheetCalls calls;
    QWidget host;
    host.resize(800, 400);
    host.show();
    auto* sheet = new MacSheet(MacSheetWidth::standard(), "Change password", QString("Choose a new one."),
                               sheetContent(900), sheetButtons(calls));
    MacSheetOverlay* overlay = MacSheetOverlay::present(&host, sheet);
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_EQ(sheet->width(), 440);
    EXPECT_EQ(sheet->height(), 340);
    EXPECT_TRUE(sheet->body()->contentOverflows());
    EXPECT_TRUE(sheet->body()->fadeMask()->fades());

    host.resize(800, 1400);
    QApplication::processEvents();
    EXPECT_LT(sheet->height(), 1340);
    EXPECT_FALSE(sheet->body()->contentOverflows()) << "the window grew: everything fits again";
    EXPECT_FALSE(sheet->body()->fadeMask()->fades());

    int scrim = 0;
    QObject::connect(overlay, &MacSheetOverlay::scrimClicked, [&] { ++scrim; });
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(scrim, 1);
    EXPECT_EQ(calls.cancelled + calls.confirmed, 0);
}

TEST(MacSheet, AnOverflowingBodyFadesIntoTheCardsPaper)
{
    SheetCalls calls;
    QWidget host;
    host.resize(800, 400);
    host.show();
    auto* sheet = new MacSheet(MacSheetWidth::standard(), "Change password", std::nullopt, sheetContent(900),
                               sheetButtons(calls));
    MacSheetOverlay::present(&host, sheet);
    QApplication::processEvents();
    ASSERT_TRUE(sheet->body()->fadeMask()->fades());
    const QImage card = sheet->grab().toImage();
    MacSheetBody* body = sheet->body();
    const QPoint bottom = body->mapTo(sheet, QPoint(body->width() / 2, body->height() - 2)) * card.devicePixelRatio();
    const QPoint top = body->mapTo(sheet, QPoint(body->width() / 2, 2)) * card.devicePixelRatio();
    // The empty content is paper at the top; the faded foot must stay paper, not darken.
    const QColor paper = card.pixelColor(top);
    const QColor faded = card.pixelColor(bottom);
    EXPECT_LT(std::abs(faded.lightness() - paper.lightness()), 12) << qPrintable(faded.name()) << " vs " << qPrintable(paper.name());
}

TEST(MacSheet, ReturnConfirmsUnlessDestructiveAndEscapeCancels)
{
    for (bool destructive : { false, true }) {
        SCOPED_TRACE(destructive);
        SheetCalls calls;
        QWidget host;
        host.resize(800, 700);
        host.show();
        auto* sheet = new MacSheet(MacSheetWidth::standard(), "Delete account", std::nullopt, sheetContent(80),
                                   sheetButtons(calls, destructive));
        MacSheetOverlay::present(&host, sheet);
        auto* field = sheet->findChild<QLineEdit*>("field");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(calls.confirmed, destructive ? 0 : 1);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(calls.cancelled, 1);

        auto* buttons = static_cast<MacSheetButtons*>(sheet->buttons());
        buttons->setCancelEnabled(false);
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_EQ(calls.cancelled, 1) << "a disabled cancel does not answer Escape";
        buttons->confirmButton()->click();
        EXPECT_EQ(calls.confirmed, destructive ? 1 : 2) << "a click always confirms";
    }
}

TEST(MacSheetButtons, BusyShowsTheSpinnerAndBlocksConfirm)
{
    SheetCalls calls;
    MacSheetButtons* buttons = sheetButtons(calls);
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->addWidget(buttons);
    holder.show();
    EXPECT_FALSE(buttons->spinner()->isVisible());
    buttons->setBusy(true);
    EXPECT_TRUE(buttons->spinner()->isVisible());
    EXPECT_FALSE(buttons->confirmButton()->isEnabled());
    EXPECT_FALSE(buttons->confirmButton()->isBusy());
    EXPECT_TRUE(buttons->cancelButton()->isEnabled());
    EXPECT_EQ(macAccessible(buttons->confirmButton()).value, "In progress");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    buttons->handleKey(&press);
    QTest::mouseClick(buttons->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(calls.confirmed, 0);

    buttons->setBusy(false);
    EXPECT_TRUE(macAccessible(buttons->confirmButton()).value.isEmpty());
    buttons->setConfirmEnabled(false);
    EXPECT_FALSE(buttons->confirmButton()->isEnabled());
}

TEST(MacSheetTitle, EmptySubtitleShowsNoLine)
{
    EXPECT_FALSE(MacSheetTitle("Title", QString()).subtitleView());
    EXPECT_FALSE(MacSheetTitle("Title", std::nullopt).subtitleView());
    MacSheetTitle title("Title", QString("A well-kept list, and a second clause"));
    ASSERT_TRUE(title.subtitleView());
    EXPECT_EQ(title.subtitleView()->text(), QString("A well-\u2060kept list, and a second clause"));
}

} // namespace MacSheetTests
