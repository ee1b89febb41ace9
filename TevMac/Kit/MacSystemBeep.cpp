#include "TevMac/Kit/MacSystemBeep.h"

#include <QApplication>

namespace tev {

namespace {
std::function<void()>& beeperSlot()
{
    static std::function<void()> beeper;
    return beeper;
}
} // namespace

void macSystemBeep()
{
    if (beeperSlot())
        beeperSlot()();
    else
        QApplication::beep();
}

void setMacSystemBeeper(std::function<void()> beeper)
{
    beeperSlot() = std::move(beeper);
}

} // namespace tev
