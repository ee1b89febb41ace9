#include "TevMac/Kit/MacDoorRow.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacErrorLine.h"
#include "TevMac/Kit/MacFactRow.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSpinner.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QApplication>
#include <QMenu>
#include <QHoverEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace KitRowsTests {
using namespace tev;

void rowHover(QWidget* widget, bool inside)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QHoverEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave, centre, centre, QPointF(-1, -1));
    QApplication::sendEvent(widget, &event);
}

TEST(MacFactRow, RegisterAndDensitySizeTheRow)
{
    struct Case {
        MacRowRegister reg;
        MacFactRowDensity density;
        double label, detail, padding, minimum;
    };
    const Case cases[] = {
        { MacRowRegister::standard, MacFactRowDensity::regular, 14, 13, 10, 42 },
        { MacRowRegister::page, MacFactRowDensity::regular, 15, 13.5, 11, 44 },
        { MacRowRegister::page, MacFactRowDensity::compact, 15, 13.5, 6, 30 },
    };
    for (const Case& c : cases) {
        QWidget host;
        MacEnvironment::set<MacEnv::RowRegister>(&host, c.reg);
        MacFactRow::Options options;
        options.density = c.density;
        auto* row = new MacFactRow("Name", options, nullptr, &host);
        EXPECT_EQ(row->labelView()->textFont(), TevFontMemo::system(c.label, TevFontMemo::Weight::medium));
        EXPECT_EQ(row->minimumHeight(), int(c.minimum));
        const MacRowRegisterMetrics m = MacRowRegisterMetrics::of(c.reg, c.density);
        EXPECT_DOUBLE_EQ(m.detailSize, c.detail);
        EXPECT_DOUBLE_EQ(m.verticalPadding, c.padding);
    }
}

TEST(MacFactRow, DetailIsChosenByContentAndRole)
{
    QWidget page;
    MacEnvironment::set<MacEnv::RowRegister>(&page, MacRowRegister::page);
    MacFactRow::Options emptyRich;
    emptyRich.attributedDetail = QString();
    emptyRich.detail = QString("Since 2024");
    emptyRich.detailRole = MacRowDetailRole::fact;
    auto* fact = new MacFactRow("Member", emptyRich, nullptr, &page);
    auto* factText = qobject_cast<MacTextView*>(fact->detailView());
    ASSERT_TRUE(factText) << "an empty rich detail falls back to the plain one";
    EXPECT_EQ(factText->textFont(),
              TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 13.5, TevFontMemo::Weight::regular));

    MacFactRow::Options none;
    none.detail = QString();
    EXPECT_FALSE(MacFactRow("Plain", none).detailView());

    MacFactRow::Options error;
    error.detail = QString("Could not reach the server.");
    error.detailRole = MacRowDetailRole::error;
    EXPECT_TRUE(qobject_cast<MacErrorLine*>(MacFactRow("Sync", error).detailView()));

    MacFactRow::Options meaning;
    meaning.detail = QString("A well-kept list");
    auto* detail = qobject_cast<MacRowDetailText*>(MacFactRow("Lists", meaning).detailView());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->text(), QString("A well-\u2060kept list"));

    // Links reach the caller; the label never opens them itself.
    MacFactRow::Options rich;
    rich.attributedDetail = QString("Read the <a href=\"terms\">terms</a>.");
    MacFactRow linked("Terms", rich);
    auto* label = qobject_cast<QLabel*>(linked.detailView());
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->openExternalLinks());
    QString opened;
    QObject::connect(&linked, &MacFactRow::linkActivated, [&](const QString& link) { opened = link; });
    emit label->linkActivated("terms");
    EXPECT_EQ(opened, "terms");
}

TEST(MacFactRow, WorkingSpinnerSitsOnTheCapitalsAndReadsAsOne)
{
    MacFactRow::Options options;
    options.isWorking = true;
    options.readsAsOne = true;
    options.detail = QString("Checking");
    auto* value = new MacTextView("On");
    MacFactRow row("Backup", options, value);
    row.resize(400, row.sizeHint().height());
    row.show();
    MacTextView* label = row.labelView();
    const QRect spinner(row.spinner()->mapTo(&row, QPoint(0, 0)), row.spinner()->size());
    EXPECT_EQ(spinner.left() - (label->x() + label->width()), 8);
    const double capHeight = TevFontMemo::capHeight(TevFontMemo::system(14, TevFontMemo::Weight::medium));
    const double capMiddle = label->y() + label->firstBaseline() - capHeight / 2;
    EXPECT_NEAR(spinner.top() + 8, capMiddle, 1.0);
    EXPECT_EQ(row.accessibleName(), "Backup, Checking, On");
    EXPECT_TRUE(macAccessible(value).ignored);

    const int labelRight = label->geometry().right();
    row.setWorking(false);
    QApplication::processEvents();
    EXPECT_FALSE(row.spinner()->isVisible());
    EXPECT_EQ(row.labelView()->geometry().right(), labelRight);
}

TEST(MacDoorRow, MarksSpeakAndWashByHoverAndEnabled)
{
    MacSteppedAnimationClock clock;
    struct Case {
        MacDoorMark mark;
        bool enabled;
        bool washes;
        QString spoken;
    };
    const Case cases[] = {
        { MacDoorMark::door(), true, true, {} },
        { MacDoorMark::none(), true, true, {} },
        { MacDoorMark::verbMark("Export"), true, false, {} },
        { MacDoorMark::disclosure(true), true, true, "Expanded" },
        { MacDoorMark::disclosure(false), false, false, "Collapsed" },
    };
    for (const Case& c : cases) {
        MacDoorRow::Options options;
        options.mark = c.mark;
        options.isEnabled = c.enabled;
        int clicks = 0;
        MacDoorRow row("Account", options, [&] { ++clicks; });
        row.resize(360, row.sizeHint().height());
        row.show();
        rowHover(&row, true);
        clock.advanceBy(300);
        EXPECT_EQ(row.isWashed(), c.washes);
        EXPECT_DOUBLE_EQ(row.washOpacity(), c.washes ? 0.2 : 0);
        EXPECT_DOUBLE_EQ(row.chevronOpacity(), c.enabled ? 0.66 : 0.42);
        EXPECT_DOUBLE_EQ(row.pillOpacity(), c.enabled ? 0.38 : 0.28);
        EXPECT_EQ(macAccessible(&row).value, c.spoken);
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, row.height() / 2));
        EXPECT_EQ(clicks, c.enabled ? 1 : 0);
    }
}

TEST(MacDoorRow, ValuesHelpOnlyWhenCutInTheMiddleAndTheChevronTurns)
{
    MacSteppedAnimationClock clock;
    MacDoorRow::Options middle;
    middle.value = QString("~/Documents/Tev/Exports");
    middle.valueFit = MacFactValue::Fit::oneLineMiddle;
    EXPECT_EQ(MacDoorRow("Folder", middle, {}).valueView()->toolTip(), *middle.value);
    middle.valueFit = MacFactValue::Fit::oneLine;
    EXPECT_TRUE(MacDoorRow("Folder", middle, {}).valueView()->toolTip().isEmpty());
    MacDoorRow::Options empty;
    empty.value = QString();
    EXPECT_FALSE(MacDoorRow("Folder", empty, {}).valueView());

    MacDoorRow::Options open;
    open.mark = MacDoorMark::disclosure(false);
    MacDoorRow row("Advanced", open, {});
    row.show();
    row.setMark(MacDoorMark::disclosure(true));
    clock.advanceBy(75);
    EXPECT_GT(row.chevronTurn(), 0);
    EXPECT_LT(row.chevronTurn(), 90);
    clock.advanceBy(200);
    EXPECT_DOUBLE_EQ(row.chevronTurn(), 90);
    EXPECT_EQ(macAccessible(&row).value, "Expanded");

    MacEnvironment::set<MacEnv::ReduceMotion>(&row, true);
    row.setMark(MacDoorMark::disclosure(false));
    EXPECT_DOUBLE_EQ(row.chevronTurn(), 0) << "turns at once under reduce motion";
}

TEST(MacAccessibleMenuActions, ARowsMenuIsReadWithItsSubmenusAndSkipsWhatCannotBeChosen)
{
    QWidget row;
    int moved = 0;
    macSetAccessibleMenuActions(&row, [&moved](QMenu* menu) {
        menu->addAction(QStringLiteral("&Complete"));
        menu->addSeparator();
        QAction* off = menu->addAction(QStringLiteral("Duplicate"));
        off->setEnabled(false);
        QAction* hidden = menu->addAction(QStringLiteral("Pin"));
        hidden->setVisible(false);
        QMenu* move = menu->addMenu(QStringLiteral("Move To"));
        QObject::connect(move->addAction(QStringLiteral("Tomorrow")), &QAction::triggered, [&moved] { ++moved; });
        move->addMenu(QStringLiteral("Later"))->addAction(QStringLiteral("Next Week"));
    });
    EXPECT_EQ(macAccessibleMenuActionNames(&row),
              (QStringList {QAccessibleActionInterface::pressAction(), QStringLiteral("Complete"),
                            QStringLiteral("Move To \u203a Tomorrow"), QStringLiteral("Move To \u203a Later \u203a Next Week")}));
    macDoAccessibleMenuAction(&row, QStringLiteral("Move To \u203a Tomorrow"));
    EXPECT_EQ(moved, 1);
    macDoAccessibleMenuAction(&row, QStringLiteral("Duplicate"));
    EXPECT_EQ(moved, 1);
}

} // namespace KitRowsTests
