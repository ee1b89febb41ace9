#pragma once

#include "TevMac/Day/MacKeptCardWords.h"
#include "TevMac/Kit/MacRowSelection.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace tev {

// The words of a card that was open when the app lock engaged: which section it belongs to
// and the store generation it was kept under.
struct MacLockKeptCard {
    MacKeptCardWords words;
    MacSection section = MacSection::today;
    qint64 storeGeneration = 0;
};

// Keeps the words of the one card that stood open when the app lock engaged, so that the card
// can be shown again after the unlock. Open cards report their words under a token as they
// change; a card closed while the lock engages leaves its words here. What the lock and the
// store say comes through hooks the app sets; while no lock engages nothing is kept.
class MacLockKeptCards {
public:
    struct Hooks {
        // The lock is engaging now (cards closing now close because of it).
        std::function<bool()> lockEngaging = [] { return false; };
        // The section is behind the lock.
        std::function<bool(MacSection)> sectionLocked = [](MacSection) { return false; };
        // The local store's generation (a new store: kept words no longer apply).
        std::function<qint64()> storeGeneration = [] { return qint64(0); };
    };

    static MacLockKeptCards& shared();

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks& hooks() const { return m_hooks; }

    const std::optional<MacLockKeptCard>& kept() const { return m_kept; }

    // An open card's words now (none: the card holds nothing worth keeping).
    void standingCardChanged(const QString& token, MacSection section, std::optional<MacKeptCardWords> words);
    // The card under `token` closed: while the lock engages its words are kept.
    void close(const QString& token);
    // The kept card of `section` when that section is open and the store is the one it was kept
    // under; words kept under another store generation are dropped. Taking keeps them.
    std::optional<MacLockKeptCard> take(MacSection section);
    void clear() { m_kept.reset(); }

private:
    struct Standing {
        MacSection section;
        MacKeptCardWords words;
    };
    Hooks m_hooks;
    QHash<QString, Standing> m_standing;
    std::optional<MacLockKeptCard> m_kept;
};

} // namespace tev
