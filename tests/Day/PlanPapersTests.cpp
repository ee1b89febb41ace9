#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "support/ThemePaper.h"

#include <QDir>
#include <cmath>
#include <QEnterEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace PlanPapersTests {
using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;
using tev::plantest::PlanActionsTest;

// A day's plan pieces on one page of a theme's paper.
class PlanPaperSheet : public ThemePaper {
public:
    PlanPaperSheet(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        page = new QVBoxLayout(this);
        page->setContentsMargins(24, 24, 24, 24);
        page->setSpacing(4);
    }
    QVBoxLayout* page;
};

double planPapersLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double planPapersContrast(const QColor& a, const QColor& b)
{
    const double la = planPapersLuminance(a), lb = planPapersLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(PlanActionsTest, PlanPiecesOnLightDarkAndGradientPapers)
{
    MacSteppedAnimationClock clock;
    const std::vector<PaperCase> cases = threePapers();
    const Todo florist = addTodo(QStringLiteral("Call the florist about the flowers for Saturday"), at(2025, 3, 5), 0);
    const Todo done = addTodo(QStringLiteral("Water the plants"), at(2025, 3, 5), 1);
    const Todo run = addTodo(QStringLiteral("Morning walk"), at(2025, 3, 5), 2);
    const auto meeting = event(QStringLiteral("Standup"), at(2025, 3, 5, 9));
    auto holiday = event(QStringLiteral("Holiday"), at(2025, 3, 5), 24);
    holiday.isAllDay = true;
    auto trip = holiday;
    trip.title = QStringLiteral("Trip to the coast");
    trip.startDate = holiday.startDate.addingSeconds(1);
    const QString folder = qEnvironmentVariable("TEV_PLAN_PAPERS_DIR", QDir::tempPath());

    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlanPaperSheet sheet(c.theme, c.scheme);
        sheet.page->addWidget(new MacAllDayChips({holiday, trip}, {}));
        auto* numbered = new MacPlanRow(*actions, DayItem::todo(florist), at(2025, 3, 5));
        numbered->setNumber(1);
        auto* finished = new MacPlanRow(*actions, DayItem::todo(done), at(2025, 3, 5));
        finished->setNumber(2);
        finished->setCompleted(true);
        auto* hovered = new MacPlanRow(*actions, DayItem::todo(done), at(2025, 3, 5));
        hovered->setCompleted(true);
        auto* streak = new MacPlanRow(*actions, DayItem::todo(run), at(2025, 3, 5));
        streak->setNumber(3);
        streak->setRun(12);
        auto* timed = new MacPlanRow(*actions, DayItem::event(meeting), at(2025, 3, 5));
        timed->setIcon(QStringLiteral("clock"));
        for (QWidget* row : std::initializer_list<QWidget*>{numbered, finished, hovered, streak, timed})
            sheet.page->addWidget(row);
        sheet.page->addWidget(new MacEmptyLine(emptyDayLine(at(2025, 3, 6), at(2025, 3, 5, 10), Calendar::current(), 0),
                                               MacEmptyLine::Size::page));
        sheet.page->addStretch();
        sheet.resize(460, 560);
        sheet.show();
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), hovered->tile()->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(hovered->tile(), &enter);
        clock.advanceBy(1500); // past the hover and the done sweep

        const QImage image = sheet.grab().toImage();
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("tev-plan-papers-%1.png").arg(c.name))));

        // The number reads against its tile; the tile stands apart from the paper.
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(&sheet);
        const QColor tile = image.pixelColor(numbered->tile()->mapTo(&sheet, QPoint(3, 16)));
        const QColor paper = image.pixelColor(numbered->mapTo(&sheet, QPoint(numbered->width() - 4, 2)));
        EXPECT_GT(planPapersContrast(macColor(ThemeOnTileStyle{}.resolve(env)), tile), 3.0);
        EXPECT_GT(planPapersContrast(tile, paper), 1.3);
        // The event's time at the trailing edge reads on the paper the row joined after it was made.
        double timeContrast = 0;
        for (int y = 0; y < timed->height(); ++y)
            for (int x = timed->width() - 60; x < timed->width(); ++x)
                timeContrast = std::max(timeContrast, planPapersContrast(image.pixelColor(timed->mapTo(&sheet, QPoint(x, y))), paper));
        EXPECT_GT(timeContrast, 3.0);
        // Nothing of a row is cut off: the long to-do title wraps inside the row.
        EXPECT_GE(numbered->height(), numbered->sizeHint().height());
    }
}

} // namespace PlanPapersTests
