#include "TevMac/Kit/MacMetrics.h"

#include "TevMac/Kit/TevFontMemo.h"

#include <QFontMetricsF>
#include <cmath>
#include <numbers>

namespace tev {

namespace MacMetrics {

namespace {

using W = TevFontMemo::Weight;

double line(const QFont& font) { return TevFontMemo::lineHeight(font); }
double asc(const QFont& font) { return TevFontMemo::ascender(font); }

#define TEV_MAC_METRIC(name, expr)      \
    double name()                       \
    {                                   \
        static const double value = expr; \
        return value;                   \
    }

} // namespace

double roundHalfAway(double x)
{
    return std::round(x); // std::round already rounds halves away from zero
}

TEV_MAC_METRIC(headTop, roundHalfAway(asc(TevFontMemo::serif(32, W::bold)) + 30 - k))
TEV_MAC_METRIC(titleShift, roundHalfAway(asc(TevFontMemo::serif(32, W::bold))) - roundHalfAway(asc(TevFontMemo::serif(28, W::bold))))
TEV_MAC_METRIC(noticeTop,
    roundHalfAway(asc(TevFontMemo::serif(32, W::bold)))
        - roundHalfAway(std::max(asc(TevFontMemo::system(13.5, W::regular)), asc(TevFontMemo::system(12.5, W::semibold)) + 6)))
TEV_MAC_METRIC(welcomeTop, roundHalfAway(headTop() + k + 12))
TEV_MAC_METRIC(welcomeShort, 540 - welcomeTop())
TEV_MAC_METRIC(welcomeRegular, 800 - welcomeTop())
TEV_MAC_METRIC(welcomeTall, 925 - welcomeTop())
TEV_MAC_METRIC(welcomeActionsHeight, roundHalfAway(line(TevFontMemo::system(13.5, W::semibold)) + 20 + 16))
TEV_MAC_METRIC(fieldLine, line(TevFontMemo::serif(15, W::regular)))
TEV_MAC_METRIC(monoFieldLine, line(TevFontMemo::mono(15, W::medium)))
TEV_MAC_METRIC(largeFieldLine, line(TevFontMemo::serif(22, W::regular)))
TEV_MAC_METRIC(largeFieldInset, std::floor((52 - largeFieldLine()) / 2))
TEV_MAC_METRIC(smallFieldLine, line(TevFontMemo::system(13, W::regular)))
TEV_MAC_METRIC(searchFieldLine, line(TevFontMemo::system(13, W::regular)))
TEV_MAC_METRIC(editorSmallLine, line(TevFontMemo::system(13.5, W::medium)))
TEV_MAC_METRIC(editorTextLine, line(TevFontMemo::serif(15, W::regular)))
TEV_MAC_METRIC(dayStripLine, line(TevFontMemo::serif(18, W::medium)))
TEV_MAC_METRIC(goalEditorHalfLine, line(TevFontMemo::system(13.5, W::semibold)) / 2)
TEV_MAC_METRIC(rowLineInset, std::max(0.0, roundHalfAway((32 - line(TevFontMemo::serif(15, W::regular))) / 2)))
TEV_MAC_METRIC(runMarkDigitsWidth,
    std::ceil(QFontMetricsF(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12.5, W::medium))
                  .horizontalAdvance(QStringLiteral("00"))))
TEV_MAC_METRIC(habitCalendarButtonSide,
    std::ceil(QFontMetricsF(TevFontMemo::system(12.5, W::semibold)).height()
              + QFontMetricsF(TevFontMemo::system(12.5, W::semibold)).leading())
        + 12)
TEV_MAC_METRIC(groceryTitleLine, line(TevFontMemo::serif(28, W::bold)))
TEV_MAC_METRIC(groceryTitleDescent, groceryTitleLine() - roundHalfAway(asc(TevFontMemo::serif(28, W::bold))))
TEV_MAC_METRIC(groceryItemLine, line(TevFontMemo::serif(15, W::medium)))
TEV_MAC_METRIC(notesRowLine, line(TevFontMemo::system(12.5, W::regular)))
TEV_MAC_METRIC(paneHeadHeight, std::ceil(line(TevFontMemo::system(12.5, W::semibold)) + 10))
TEV_MAC_METRIC(tourJournalGap, std::max(0.0, 24 - line(TevFontMemo::serif(17, W::regular))))
TEV_MAC_METRIC(lineHeight13, line(TevFontMemo::system(13, W::regular)))

#undef TEV_MAC_METRIC

AngleRange burstAngles()
{
    return { -0.94 * std::numbers::pi, -0.06 * std::numbers::pi };
}

QFont archivedCaptionFont()
{
    return TevFontMemo::system(13, W::semibold);
}

} // namespace MacMetrics

MacWelcomeRhythm::MacWelcomeRhythm(std::optional<double> viewportHeight)
{
    const double s = MacMetrics::welcomeShort();
    const double r = MacMetrics::welcomeRegular();
    const double t = MacMetrics::welcomeTall();
    const double h = viewportHeight.value_or(r);
    if (!std::isfinite(h)) {
        *this = MacWelcomeRhythm(18, 56);
    } else if (h <= s) {
        *this = MacWelcomeRhythm(14, 36);
    } else if (h >= t) {
        *this = MacWelcomeRhythm(22, 72);
    } else if (h <= r) {
        const double f = (h - s) / (r - s);
        *this = MacWelcomeRhythm(MacMetrics::roundHalfAway(14 + 4 * f), MacMetrics::roundHalfAway(36 + 20 * f));
    } else {
        const double f = (h - r) / (t - r);
        *this = MacWelcomeRhythm(MacMetrics::roundHalfAway(18 + 4 * f), MacMetrics::roundHalfAway(56 + 16 * f));
    }
}

MacWelcomeRhythm MacWelcomeRhythm::forEnvironment(MacFirstRunHost host, std::optional<QSizeF> viewport)
{
    if (host == MacFirstRunHost::card)
        return MacWelcomeRhythm(8, 24);
    return MacWelcomeRhythm(viewport ? std::optional<double>(viewport->height()) : std::nullopt);
}

MacWelcomeRhythm MacWelcomeRhythm::of(const QWidget* widget)
{
    return forEnvironment(MacEnvironment::read<MacEnv::FirstRunHost>(widget),
        MacEnvironment::read<MacEnv::WelcomeViewport>(widget));
}

} // namespace tev
