#include "TevMac/App/MacShellFootNotices.h"

#include "TevMac/Account/AppMessageManager.h"
#include "TevMac/App/MacCalendarReadNotice.h"
#include "TevMac/App/MacStoreSaveNotice.h"
#include "TevMac/Kit/MacAppMessageNotice.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacPageListSource.h"

namespace tev {

namespace {

MacAppMessage shellNoticeMessage(const AppMessage& message)
{
    MacAppMessage shown;
    shown.id = message.id;
    shown.title = message.title;
    shown.body = message.body;
    shown.buttonText = message.buttonText;
    shown.buttonUrl = message.buttonUrl;
    if (message.secondaryLink)
        shown.secondaryLink = MacAppMessage::Link {message.secondaryLink->title, message.secondaryLink->url};
    return shown;
}

// Hands `host` to its band (it lives and dies with it: the page is rebuilt on section changes)
// and lines it up with the page's list where the page tells its list (a page layout, or a page
// with columns of its own); the band.
template <class Host>
QWidget* shellWrappingNotice(Host* host, QWidget* page)
{
    host->setParent(host->band());
    if (auto* list = page->findChild<MacPageListSource*>())
        host->followPage(list);
    return host->band();
}

QWidget* shellAppMessageNotice(AppMessageManager& messages, const std::function<bool()>& isLocked, QWidget* page, QWidget* parent)
{
    MacAppMessageFacts facts;
    facts.currentMessage = [&messages]() -> std::optional<MacAppMessage> {
        if (!messages.currentMessage())
            return std::nullopt;
        return shellNoticeMessage(*messages.currentMessage());
    };
    facts.showingMessage = [&messages] { return messages.showingMessage(); };
    if (isLocked)
        facts.isLocked = isLocked;
    facts.dismiss = [&messages](const QString& id) { messages.dismiss(id); };
    facts.recordViewIfNew = [&messages](const QString& id) { messages.reportView(id); };
    auto* host = new MacAppMessageNoticeHost(page, std::move(facts), parent);
    QObject::connect(&messages, &AppMessageManager::currentMessageChanged, host, &MacAppMessageNoticeHost::refresh);
    QObject::connect(&messages, &AppMessageManager::showingMessageChanged, host, &MacAppMessageNoticeHost::refresh);
    return shellWrappingNotice(host, page);
}

} // namespace

MacShell::FootNotices macShellFootNotices(AppMessageManager& messages, std::function<bool()> isLocked, CoreDataManager* store,
                                          EventKitManager* calendar)
{
    return [&messages, isLocked = std::move(isLocked), store, calendar](QWidget* page, QWidget* parent) -> QWidget* {
        QWidget* inner = shellAppMessageNotice(messages, isLocked, page, parent);
        // Each band wraps the page with its inner notices.
        if (calendar)
            inner = shellWrappingNotice(new MacCalendarReadNoticeHost(inner, *calendar, parent), page);
        if (store)
            inner = shellWrappingNotice(new MacStoreSaveNoticeHost(inner, *store, parent), page);
        return inner;
    };
}

} // namespace tev
