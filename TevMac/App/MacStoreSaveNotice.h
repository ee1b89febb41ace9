#pragma once

#include "TevMac/Kit/MacFootNotice.h"
#include "TevMac/Store/StoreSaveTrouble.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace tev {

class CoreDataManager;
class MacFootNoticeBand;
class MacFootNoticeColumn;
class MacPageListSource;

namespace MacStoreSaveNoticeRule {

// What the notice says while saves fail for this reason: a title, a sentence, and one act
// ("Try again") that runs `retry`.
MacFootNotice::Content content(StoreSaveTrouble::Kind kind, std::function<void()> retry);

} // namespace MacStoreSaveNoticeRule

// Tries the store's waiting changes once more when it holds any; true when some are still not
// written (a quit now would lose them). The quit guard asks it.
bool macStoreKeepsUnwrittenChanges(CoreDataManager& store);

// The notice at the foot of a shell page while the store refuses saves: shown from the first
// save that wrote nothing until a save goes through. Its "Try again" saves again (a failure
// announces the notice once more). Wraps `page` in a foot-notice band.
class MacStoreSaveNoticeHost : public QObject {
    Q_OBJECT
public:
    MacStoreSaveNoticeHost(QWidget* page, CoreDataManager& store, QWidget* parent = nullptr);

    void refresh();
    void retry();
    // Lines the card up with the page's list, as the other foot notices are.
    void followPage(MacPageListSource* page);
    MacFootNoticeBand* band() const { return m_band; }
    MacFootNotice* notice() const { return m_notice; }
    bool isShown() const;

private:
    CoreDataManager& m_store;
    MacFootNotice* m_notice = nullptr;
    MacFootNoticeColumn* m_column = nullptr;
    MacFootNoticeBand* m_band = nullptr;
    std::optional<StoreSaveTrouble::Kind> m_shown;
    int m_arrival = 0;
};

} // namespace tev
