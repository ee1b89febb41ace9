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

MacNoteLockFacts& MacNoteLockFacts::changes()
{
    // Also the facts in force while none are installed: no note unlocked.
    static MacNoteLockFacts noneUnlocked;
    return noneUnlocked;
}

MacNoteLockFacts& MacNoteLockFacts::current()
{
    MacNoteLockFacts* facts = installedFacts().data();
    return facts ? *facts : changes();
}

void MacNoteLockFacts::install(MacNoteLockFacts* facts)
{
    MacNoteLockFacts& hub = changes();
    if (MacNoteLockFacts* earlier = installedFacts().data())
        QObject::disconnect(earlier, &MacNoteLockFacts::unlockedNotesChanged, &hub, &MacNoteLockFacts::unlockedNotesChanged);
    installedFacts() = facts;
    if (facts && facts != &hub)
        QObject::connect(facts, &MacNoteLockFacts::unlockedNotesChanged, &hub, &MacNoteLockFacts::unlockedNotesChanged);
    emit hub.unlockedNotesChanged();
}

} // namespace tev
