#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include "TevMac/Kit/MacSheet.h"

namespace tev {

// The pure rules of the quit guard: whether an editor holds words a quit would lose, and
// whether a press beside a sheet is a click-away that closes it.
namespace MacQuitRule {

// One press on the window that carries a sheet. Times in seconds on the guard's clock.
struct Press {
    int clickCount = 1;
    double sinceSheetOpened = 0;
    double doubleClickInterval = 0;
    QPointF point;             // in the window
    QSizeF windowSize;
    QRectF contentLayoutRect;  // in the window
    QList<QRectF> buttonFrames; // the window's own buttons; none under window-manager decorations
    bool isResizable = false;
    bool activatedApp = false;
    bool cameForward = false;

    bool operator==(const Press&) const = default;
};

// A single, late, plain click inside the content and away from the buttons and, in a
// resizable window, more than 12 points from every edge.
bool pressCloses(const Press& press);

} // namespace MacQuitRule

} // namespace tev
