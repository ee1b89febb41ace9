#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QObject>
#include <QSet>

namespace tev {

// What the note views read of the app lock: the locked notes unlocked for this sitting.
// Until the lock manager fills it in, no note is unlocked.
class MacNoteLockFacts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MacNoteLockFacts() override = default;
    virtual QSet<Uuid> unlockedNotes() const { return {}; }

    // The facts in force: the installed ones, else none unlocked.
    static MacNoteLockFacts& current();
    // Installs the app's facts (null: back to none unlocked). The caller keeps them alive.
    static void install(MacNoteLockFacts* facts);
    // Tells when the unlocked notes in force change, whichever facts are installed.
    static MacNoteLockFacts& changes();

signals:
    void unlockedNotesChanged();
};

} // namespace tev
