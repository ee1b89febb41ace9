#pragma once

#include "BackendClient/AppMessageRecords.h"
#include "BackendClient/BackendError.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace tev {

class UserDefaults;

// A message the backend addressed to the app, as the page-foot notice shows it.
struct AppMessage {
    struct Link {
        QString title;
        QString url;
    };
    QString id;
    QString icon;
    QString title;
    QString body;
    std::optional<QString> buttonText;
    std::optional<QString> buttonUrl;
    std::optional<Date> expiresAt;
    std::optional<Link> secondaryLink;

    static AppMessage from(const AppMessageRow& row);
    bool operator==(const AppMessage& other) const { return id == other.id; }
};

// Fetches the backend's in-app messages, shows the first one the person has not dismissed,
// and remembers dismissals on this Mac ("seenMessageIds", whatever account is signed in).
// Main thread.
class AppMessageManager : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::function<QCoro::Task<BackendResult<AppMessagesResponse>>()> fetch;
        UserDefaults* defaults = nullptr;
        // Analytics events ("app_message_viewed", "app_message_dismissed") with the message id;
        // none: the app's analytics, nothing under unit tests.
        std::function<void(const QString& event, const QString& id)> record;
    };

    static inline const QString seenMessagesKey = QStringLiteral("seenMessageIds");

    explicit AppMessageManager(Environment environment, QObject* parent = nullptr);

    const std::optional<AppMessage>& currentMessage() const { return m_current; }
    bool showingMessage() const { return m_showing; }

    QCoro::Task<> refresh();
    void reportView(const QString& id);
    void dismiss(const QString& id);

signals:
    void currentMessageChanged();
    void showingMessageChanged(bool showing);

private:
    void setCurrent(std::optional<AppMessage> message);
    void setShowing(bool showing);

    Environment m_env;
    std::optional<AppMessage> m_current;
    bool m_showing = false;
    std::optional<QString> m_reportedViewId;
};

} // namespace tev
