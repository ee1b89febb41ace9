#pragma once

#include "TevMac/Kit/MacEnvironment.h"

#include <QFont>
#include <optional>

class QWidget;

namespace tev {

// Sizes shared by the application's views, measured once per process from the real fonts,
// so text lines up whatever face the system provides.
namespace MacMetrics {

inline constexpr double k = 1056.0 / 65.0;

double headTop();
double titleShift();
double noticeTop();
double welcomeTop();
double welcomeShort();
double welcomeRegular();
double welcomeTall();
double welcomeActionsHeight();
double fieldLine();
double monoFieldLine();
double largeFieldLine();
double largeFieldInset();
double smallFieldLine();
double searchFieldLine();
double editorSmallLine();
double editorTextLine();
double dayStripLine();
double goalEditorHalfLine();
double rowLineInset();
double runMarkDigitsWidth();
double habitCalendarButtonSide();
double groceryTitleLine();
double groceryTitleDescent();
double groceryItemLine();
double notesRowLine();
double paneHeadHeight();
double tourJournalGap();
double lineHeight13();
struct AngleRange {
    double lower;
    double upper;
};
AngleRange burstAngles();

QFont archivedCaptionFont();

// Halves away from zero, as the platform rounds.
double roundHalfAway(double x);

} // namespace MacMetrics

// The vertical rhythm of a welcome page.
struct MacWelcomeRhythm {
    double titleToLede = 18;
    double groupGap = 56;

    MacWelcomeRhythm() = default;
    MacWelcomeRhythm(double titleToLede, double groupGap) : titleToLede(titleToLede), groupGap(groupGap) {}
    explicit MacWelcomeRhythm(std::optional<double> viewportHeight);

    // The rhythm `widget` sees from MacEnv::FirstRunHost and MacEnv::WelcomeViewport.
    static MacWelcomeRhythm of(const QWidget* widget);
    static MacWelcomeRhythm forEnvironment(MacFirstRunHost host, std::optional<QSizeF> viewport);

    bool operator==(const MacWelcomeRhythm&) const = default;
};

} // namespace tev
