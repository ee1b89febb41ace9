#pragma once

#include "BackendClient/BackendError.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace tev {

class BackendClient;

// Sends the person's note from Settings, with a description of this client, to "/feedback".
namespace FeedbackService {

struct ClientMetadata {
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> osVersion;
    std::optional<QString> deviceModel;
    std::optional<QString> locale;

    static ClientMetadata current();
    // The system's version as "major.minor.patch" (patch 0 when the system gives none).
    static std::optional<QString> osVersionText(const QString& productVersion);
    static std::optional<QString> machineModel(); // the machine field of uname
    // Trimmed; none when only white space or nothing.
    static std::optional<QString> cleaned(const QString& text);
};

struct Submission {
    QString category;
    QString message;
    std::optional<QString> followUpEmail;
    ClientMetadata metadata;
    QJsonObject toJson() const;
};

// "idea", "bug" or "praise", the words and an optional e-mail address for a reply. `record`
// is told the sent category ("feedback_submitted"); none: the app's analytics, nothing under
// unit tests.
QCoro::Task<BackendResult<void>> submit(BackendClient& client, QString category, QString message,
                                        std::optional<QString> followUpEmail,
                                        std::function<void(const QString& category)> record = {});

} // namespace FeedbackService

} // namespace tev
