#include "TevMac/Account/AppMessageManager.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Telemetry/Analytics.h"
#include "TevCore/KeychainNamespace.h"
#include "TevMac/Account/AccountDiagnostics.h"

namespace tev {

AppMessage AppMessage::from(const AppMessageRow& row)
{
    return {row.id, row.icon, row.title, row.body, row.buttonText, row.buttonUrl, row.expiresAt, std::nullopt};
}

AppMessageManager::AppMessageManager(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment))
{
    Q_ASSERT(m_env.fetch && m_env.defaults);
    if (!m_env.record)
        m_env.record = [](const QString& event, const QString& id) {
            if (!KeychainNamespace::isRunningUnitTests())
                Analytics::shared().capture(event, {{QStringLiteral("id"), id}});
        };
}

void AppMessageManager::setCurrent(std::optional<AppMessage> message)
{
    const bool changed = m_current.has_value() != message.has_value() || (message && !(*m_current == *message));
    m_current = std::move(message);
    if (changed)
        emit currentMessageChanged();
}

void AppMessageManager::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    emit showingMessageChanged(showing);
}

QCoro::Task<> AppMessageManager::refresh()
{
    if (m_current)
        co_return; // a message stays until it is dismissed
    auto fetching = m_env.fetch();
    BackendResult<AppMessagesResponse> reply = co_await std::move(fetching);
    if (!reply.ok()) {
        const BackendError& error = reply.error();
        if (error.is(BackendError::Case::clientError) && error.statusCode() == 404)
            co_return;
        AccountDiagnostics::breadcrumb(QStringLiteral("app-messages"), CrashLevel::Warning,
                                       QStringLiteral("fetchAppMessages failed"),
                                       {{QStringLiteral("errorType"), QStringLiteral("BackendError")},
                                        {QStringLiteral("errorDescription"), error.localizedDescription().value_or(QString())}});
        co_return;
    }
    // Only the first message is considered, even when it was seen and a later one is new.
    if (reply->messages.isEmpty() || m_current)
        co_return;
    const AppMessageRow& first = reply->messages.first();
    if (m_env.defaults->stringArray(seenMessagesKey).value_or(QStringList()).contains(first.id))
        co_return;
    setCurrent(AppMessage::from(first));
    setShowing(true);
    m_reportedViewId.reset();
}

void AppMessageManager::reportView(const QString& id)
{
    if (m_reportedViewId == id)
        return;
    m_reportedViewId = id;
    m_env.record(QStringLiteral("app_message_viewed"), id);
}

void AppMessageManager::dismiss(const QString& id)
{
    if (m_current && m_current->id == id)
        m_env.record(QStringLiteral("app_message_dismissed"), id);
    QStringList seen = m_env.defaults->stringArray(seenMessagesKey).value_or(QStringList());
    if (!seen.contains(id)) {
        seen.append(id);
        m_env.defaults->set(seenMessagesKey, seen);
    }
    setCurrent(std::nullopt);
    setShowing(false);
}

} // namespace tev
