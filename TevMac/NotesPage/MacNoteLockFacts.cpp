#include "TevMac/NotesPage/MacNoteLockFacts.h"

#include <QPointer>

namespace tev {

namespace {
QPointer<MacNoteLockFacts>& installedFacts()
{
    static QPointer<MacNoteLockFacts> facts;
    return facts;
}
} // namespace

MacNoteLockFacts& MacNoteLockFacts::current()
{
    static MacNoteLockFacts noneUnlocked;
    MacNoteLockFacts* facts = installedFacts().data();
    return facts ? *facts : noneUnlocked;
}

void MacNoteLockFacts::install(MacNoteLockFacts* facts) { installedFacts() = facts; }

} // namespace tev
