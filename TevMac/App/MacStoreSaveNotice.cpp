#include "TevMac/App/MacStoreSaveNotice.h"

#include "TevMac/Kit/MacAppMessageNotice.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacPageListSource.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QCoreApplication>
#include <QEvent>

namespace tev {

namespace MacStoreSaveNoticeRule {

MacFootNotice::Content content(StoreSaveTrouble::Kind kind, std::function<void()> retry)
{
    const auto tr = [](const char* text, const char* comment) { return QCoreApplication::translate("MacStoreSaveNotice", text, comment); };
    MacFootNotice::Content content;
    content.title = tr("Tev can’t save your changes", "Title of the notice at the foot of the page while the planner's changes cannot be written to disk");
    switch (kind) {
    case StoreSaveTrouble::Kind::diskFull:
        content.sentence = tr("Your computer is out of space. What you’ve entered stays here; free up some space, then try again.",
                              "Under 'Tev can’t save your changes' when the disk is full; above a Try again button");
        break;
    case StoreSaveTrouble::Kind::readOnly:
        content.sentence = tr("Tev’s data file can’t be written to. What you’ve entered stays here until it can be saved.",
                              "Under 'Tev can’t save your changes' when the planner's file or folder became read-only");
        break;
    case StoreSaveTrouble::Kind::other:
        content.sentence = tr("Something stopped the last save. What you’ve entered stays here until it can be saved.",
                              "Under 'Tev can’t save your changes' when a save failed for another reason");
        break;
    }
    content.acts.push_back({QCoreApplication::translate("MacStoreUnavailableView", "Try again", "Button to retry an action that failed"),
                            MacFootNoticeAct::Role::dismiss, std::move(retry)});
    return content;
}

} // namespace MacStoreSaveNoticeRule

bool macStoreKeepsUnwrittenChanges(CoreDataManager& store)
{
    if (store.storeLoadFailure() || !store.viewContext().hasChanges())
        return false;
    (void)store.save(SaveOrigin::local);
    return store.holdsUnwrittenChanges();
}

MacStoreSaveNoticeHost::MacStoreSaveNoticeHost(QWidget* page, CoreDataManager& store, QWidget* parent)
    : QObject(parent), m_store(store)
{
    m_notice = new MacFootNotice({});
    m_column = new MacFootNoticeColumn(m_notice, 36);
    m_band = new MacFootNoticeBand(page, m_column, parent);
    connect(&store, &CoreDataManager::saveTroubleChanged, this, &MacStoreSaveNoticeHost::refresh);
    refresh();
}

bool MacStoreSaveNoticeHost::isShown() const
{
    return m_shown.has_value();
}

void MacStoreSaveNoticeHost::refresh()
{
    const std::optional<StoreSaveTrouble>& trouble = m_store.saveTrouble();
    const std::optional<StoreSaveTrouble::Kind> kind = trouble ? std::optional(trouble->kind) : std::nullopt;
    if (kind && kind != m_shown) {
        MacFootNotice::Content content = MacStoreSaveNoticeRule::content(*kind, [this] { retry(); });
        content.arrival = m_arrival;
        m_notice->setContent(std::move(content));
    }
    m_shown = kind;
    m_band->setPresented(kind.has_value());
}

void MacStoreSaveNoticeHost::retry()
{
    if (m_store.storeLoadFailure())
        return;
    (void)m_store.save(SaveOrigin::local);
    if (!m_store.saveTrouble())
        return; // the notice went with the trouble
    // Still refused: say so again.
    MacFootNotice::Content content = MacStoreSaveNoticeRule::content(m_store.saveTrouble()->kind, [this] { retry(); });
    content.arrival = ++m_arrival;
    m_notice->setContent(std::move(content));
    m_shown = m_store.saveTrouble()->kind;
    m_band->setPresented(true);
}

void MacStoreSaveNoticeHost::followPage(MacPageListSource* page)
{
    macFootNoticeFollowPage(m_column, page, this);
}

} // namespace tev
