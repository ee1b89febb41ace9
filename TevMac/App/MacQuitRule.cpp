#include "TevMac/App/MacQuitRule.h"

namespace tev {

namespace {

// The platform's rectangle meaning: minimum edges inside, maximum edges outside.
bool quitRuleContains(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

} // namespace

bool MacQuitRule::pressCloses(const Press& press)
{
    if (press.clickCount > 1 || press.sinceSheetOpened <= press.doubleClickInterval)
        return false;
    if (press.activatedApp || press.cameForward)
        return false;
    if (!quitRuleContains(press.contentLayoutRect, press.point))
        return false;
    for (const QRectF& frame : press.buttonFrames)
        if (quitRuleContains(frame, press.point))
            return false;
    if (press.isResizable)
        return quitRuleContains(QRectF(QPointF(0, 0), press.windowSize).adjusted(12, 12, -12, -12), press.point);
    return true;
}

} // namespace tev
