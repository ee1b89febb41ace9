// The Goals column head as drawn: the shown name strong, the other faint and washed under the
// pointer, the round History switch filled while on; on light, dark and gradient papers.
#include "Platform/Foundation/Locale.h"
#include "TevMac/Goals/MacGoalsColumnChooser.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "support/ThemePaper.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tev;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

namespace {

class HeadPaper : public ThemePaper {
public:
    HeadPaper(const AppTheme& theme, ColorScheme scheme)
        : ThemePaper(theme, scheme)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(40, 20, 40, 20);
    }
};

const std::vector<PaperCase> headPapers = threePapers();

// `over` with `color` laid on it at the colour's own alpha.
QColor laidOver(QColor over, QColor color)
{
    const double a = color.alphaF();
    return QColor::fromRgbF(over.redF() * (1 - a) + color.redF() * a, over.greenF() * (1 - a) + color.greenF() * a,
                            over.blueF() * (1 - a) + color.blueF() * a);
}

bool closeTo(QColor a, QColor b, double tolerance = 0.025)
{
    return std::abs(a.redF() - b.redF()) <= tolerance && std::abs(a.greenF() - b.greenF()) <= tolerance
        && std::abs(a.blueF() - b.blueF()) <= tolerance;
}

std::string colourName(QColor c)
{
    return c.name().toStdString();
}

// The ink pixel of `rect` farthest in lightness from `ground`.
QColor strongestInkPixel(const QImage& image, const QRect& rect, QColor ground)
{
    QColor most = ground;
    double reach = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const double d = std::abs(p.lightnessF() - ground.lightnessF());
            if (d > reach) {
                reach = d;
                most = p;
            }
        }
    return most;
}

struct Head {
    HeadPaper paper;
    MacGoalsColumnChooser* chooser;
    Head(const PaperCase& p, GoalKind shown, bool inHistory) : paper(p.theme, p.scheme)
    {
        chooser = new MacGoalsColumnChooser(shown, inHistory, [](GoalKind) {}, [] {});
        paper.layout()->addWidget(chooser);
        paper.resize(600, 80);
        paper.show();
        QCoreApplication::processEvents();
    }
    QImage grab() { return paper.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect in(const QWidget* w) const { return QRect(w->mapTo(&paper, QPoint(0, 0)), w->size()); }
};

void hoverOver(QWidget* button, bool inside)
{
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    QHoverEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave, centre, centre, QPointF(-1, -1));
    QApplication::sendEvent(button, &event);
}

QString grabFolder()
{
    return qEnvironmentVariable("TEV_GOALS_GRAB_DIR", QDir::tempPath());
}

} // namespace

TEST(GoalsColumnHead, GrabsShowTheShownNameStrongTheOtherFaintAndTheSwitchFilledOnlyWhenOn)
{
    ScopedLocaleOverride locale {Locale(QStringLiteral("en_US"))};
    const struct {
        const char* name;
        GoalKind shown;
        bool inHistory;
    } states[] {
        {"goals", GoalKind::goal, false},
        {"past-countdowns", GoalKind::countdown, true},
    };
    for (const PaperCase& paper : headPapers)
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(paper.name) + " " + state.name);
            Head head(paper, state.shown, state.inHistory);
            const QImage image = head.grab();
            ASSERT_TRUE(image.save(QDir(grabFolder()).filePath(
                QStringLiteral("tev-goals-head-%1-%2.png").arg(QLatin1String(paper.name), QLatin1String(state.name)))));
            MacGoalsColumnChoice* strong = head.chooser->choice(state.shown);
            MacGoalsColumnChoice* faint =
                head.chooser->choice(state.shown == GoalKind::goal ? GoalKind::countdown : GoalKind::goal);
            // Goals first, whichever is shown.
            EXPECT_LT(head.in(head.chooser->choice(GoalKind::goal)).right(),
                      head.in(head.chooser->choice(GoalKind::countdown)).left() + 1);

            // The names' words: full ink for the shown one, the faint meta ink for the other.
            // (The wash of a name reaches 10 points beyond its words; the paper is read there.)
            for (auto [choice, ink] : {std::pair {strong, macResolve(strong, ThemeInkStyle {})},
                                       std::pair {faint, macResolve(faint, ThemeInkMetaStyle {})}}) {
                const QRect at = head.in(choice);
                const QColor ground = image.pixelColor(at.left() + 2, at.center().y());
                const QColor drawn = strongestInkPixel(image, at.adjusted(10, 4, -10, -4), ground);
                EXPECT_TRUE(closeTo(drawn, laidOver(ground, ink), 0.06))
                    << choice->text().toStdString() << ": " << colourName(drawn) << " for " << colourName(laidOver(ground, ink));
            }

            // The switch: a tile-filled circle while on, the 0.42 wash while off; read inside the
            // circle beside the clock, against the paper just outside it.
            MacGoalsHistoryButton* history = head.chooser->historyButton();
            const QRect circle = head.in(history);
            EXPECT_EQ(circle.size(), QSize(32, 32));
            const QPoint fill(circle.left() + 4, circle.center().y());
            const QColor paperBeside = image.pixelColor(circle.left() - 3, circle.center().y());
            const QColor expected = state.inHistory ? laidOver(paperBeside, macResolve(history, ThemeTileStyle {0, false}))
                                                    : laidOver(paperBeside, macResolve(history, MacWashStyle {0.42}));
            EXPECT_TRUE(closeTo(image.pixelColor(fill), expected)) << colourName(image.pixelColor(fill)) << " for " << colourName(expected);
            // Outside the circle's corner: paper.
            EXPECT_TRUE(closeTo(image.pixelColor(circle.topLeft() + QPoint(1, 1)),
                             image.pixelColor(circle.topLeft() + QPoint(-2, 1)), 0.03));
        }
}

TEST(GoalsColumnHead, OnlyTheFaintNameWashesARoundedRectangleBeyondItsWordsUnderThePointer)
{
    ScopedLocaleOverride locale {Locale(QStringLiteral("en_US"))};
    for (const PaperCase& paper : headPapers) {
        SCOPED_TRACE(paper.name);
        MacSteppedAnimationClock clock;
        Head head(paper, GoalKind::goal, false);
        MacGoalsColumnChoice* strong = head.chooser->choice(GoalKind::goal);
        MacGoalsColumnChoice* faint = head.chooser->choice(GoalKind::countdown);
        const QRect strongAt = head.in(strong);
        const QRect faintAt = head.in(faint);
        const QImage rest = head.grab();
        // In the padding left of the words, halfway down; and the rounded-off corner.
        const auto side = [](const QRect& r) { return QPoint(r.left() + 3, r.center().y()); };
        const auto corner = [](const QRect& r) { return r.topLeft(); };

        hoverOver(strong, true);
        clock.advanceBy(200);
        const QImage overStrong = head.grab();
        EXPECT_EQ(overStrong.pixelColor(side(strongAt)), rest.pixelColor(side(strongAt))) << "the shown name washed";
        EXPECT_EQ(strong->washOpacity(), 0);
        hoverOver(strong, false);

        hoverOver(faint, true);
        clock.advanceBy(200);
        const QImage overFaint = head.grab();
        ASSERT_TRUE(overFaint.save(QDir(grabFolder()).filePath(
            QStringLiteral("tev-goals-head-%1-faint-hovered.png").arg(QLatin1String(paper.name)))));
        const QColor washed = laidOver(rest.pixelColor(side(faintAt)), macResolve(faint, MacWashStyle {0.2}));
        EXPECT_TRUE(closeTo(overFaint.pixelColor(side(faintAt)), washed))
            << colourName(overFaint.pixelColor(side(faintAt))) << " for " << colourName(washed);
        // Rounded: the very corner stays paper; and the words stand where they stood.
        EXPECT_TRUE(closeTo(overFaint.pixelColor(corner(faintAt)), rest.pixelColor(corner(faintAt)), 0.01));
        EXPECT_EQ(head.in(faint), faintAt);
        EXPECT_EQ(head.in(strong), strongAt);

        // Leaving takes the wash away.
        hoverOver(faint, false);
        clock.advanceBy(200);
        EXPECT_TRUE(closeTo(head.grab().pixelColor(side(faintAt)), rest.pixelColor(side(faintAt)), 0.005));
    }
}

TEST(GoalsColumnHead, TheSwitchWashesAndInksUnderThePointerOnlyWhileOff)
{
    ScopedLocaleOverride locale {Locale(QStringLiteral("en_US"))};
    for (const PaperCase& paper : headPapers)
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::string(paper.name) + (on ? " on" : " off"));
            MacSteppedAnimationClock clock;
            Head head(paper, GoalKind::countdown, on);
            MacGoalsHistoryButton* history = head.chooser->historyButton();
            const QRect circle = head.in(history);
            const QImage rest = head.grab().copy(circle);
            hoverOver(history, true);
            clock.advanceBy(200);
            const QImage hovered = head.grab().copy(circle);
            if (on) {
                EXPECT_EQ(hovered, rest) << "the switch changed under the pointer while on";
                continue;
            }
            ASSERT_TRUE(hovered.save(QDir(grabFolder()).filePath(
                QStringLiteral("tev-goals-head-%1-switch-hovered.png").arg(QLatin1String(paper.name)))));
            // The circle takes the 0.2 wash over its fill, and the clock full ink.
            const QPoint fill(4, 16);
            const QColor washed = laidOver(rest.pixelColor(fill), macResolve(history, MacWashStyle {0.2}));
            EXPECT_TRUE(closeTo(hovered.pixelColor(fill), washed)) << colourName(hovered.pixelColor(fill)) << " for " << colourName(washed);
            const QRect symbol(9, 9, 14, 14);
            const QColor ground = hovered.pixelColor(fill);
            const QColor ink = laidOver(ground, macResolve(history, ThemeInkStyle {}));
            const QColor drawn = strongestInkPixel(hovered, symbol, ground);
            EXPECT_TRUE(closeTo(drawn, ink, 0.06)) << colourName(drawn) << " for " << colourName(ink);
            EXPECT_FALSE(closeTo(strongestInkPixel(rest, symbol, rest.pixelColor(fill)), ink, 0.02))
                << "the clock was in full ink before the pointer came";
        }
}
