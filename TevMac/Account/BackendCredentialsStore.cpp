#include "TevMac/Account/BackendCredentialsStore.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/Account/AccountDiagnostics.h"

#include <QJsonDocument>

namespace tev {

namespace {

const QString credentialsStoreName = QStringLiteral("BackendCredentialsStore");

void recordCredentialsSuccess(const QString& operation)
{
    AccountDiagnostics::breadcrumb(QStringLiteral("keychain"), CrashLevel::Info, QString(),
                                   {{QStringLiteral("store"), credentialsStoreName},
                                    {QStringLiteral("operation"), operation},
                                    {QStringLiteral("outcome"), QStringLiteral("success")}});
}

// A failure: a breadcrumb and one event. `error` is the failure's description when an error
// (rather than a status) caused it, with its type in `errorType`.
void reportCredentialsFailure(const QString& operation, std::optional<KeychainStatus> status,
                              const std::optional<QString>& message, const std::optional<Error>& error = std::nullopt)
{
    if (isRunningUnitTests())
        return;
    QMap<QString, QString> data{{QStringLiteral("store"), credentialsStoreName},
                                {QStringLiteral("operation"), operation},
                                {QStringLiteral("outcome"), QStringLiteral("failure")}};
    const std::optional<QString> name = status ? BackendCredentialsStore::statusName(*status) : std::nullopt;
    if (status) {
        data.insert(QStringLiteral("osStatus"), QString::number(*status));
        if (name)
            data.insert(QStringLiteral("osStatusName"), *name);
    }
    if (message)
        data.insert(QStringLiteral("message"), *message);
    if (error) {
        if (operation == u"encode")
            data.insert(QStringLiteral("errorType"), error->code);
        else
            data.insert(QStringLiteral("error"), error->message);
    }
    AccountDiagnostics::breadcrumb(QStringLiteral("keychain"), CrashLevel::Error, QString(), data);

    if (error) {
        if (operation == u"encode") {
            CrashReporter::shared().captureMessage(
                QStringLiteral("BackendCredentialsStore.encode failed — errorType=") + error->code, CrashLevel::Error);
        } else {
            CrashEvent event;
            event.level = CrashLevel::Error;
            event.message = error->message;
            event.exceptions.push_back(CrashException{error->code, error->message, std::nullopt, std::nullopt});
            CrashReporter::shared().capture(std::move(event));
        }
        return;
    }
    QString text = QStringLiteral("BackendCredentialsStore.") + operation + QStringLiteral(" failed");
    if (status) {
        text += QStringLiteral(" (status ") + QString::number(*status);
        if (name)
            text += QLatin1Char(' ') + *name;
        text += QLatin1Char(')');
    }
    if (message)
        text += QStringLiteral(": ") + *message;
    CrashReporter::shared().captureMessage(text, CrashLevel::Error);
}

} // namespace

BackendCredentialsStore::BackendCredentialsStore(std::shared_ptr<KeychainStore> keychain, QString service)
    : m_keychain(std::move(keychain)), m_service(std::move(service))
{
}

std::optional<QString> BackendCredentialsStore::statusName(KeychainStatus status)
{
    switch (status) {
    case -128: return QStringLiteral("errSecUserCanceled");
    case -108: return QStringLiteral("errSecAllocate");
    case -50: return QStringLiteral("errSecParam");
    case -909: return QStringLiteral("errSecBadReq");
    case -25291: return QStringLiteral("errSecNotAvailable");
    case -25293: return QStringLiteral("errSecAuthFailed");
    case -25299: return QStringLiteral("errSecDuplicateItem");
    case -25300: return QStringLiteral("errSecItemNotFound");
    case -25308: return QStringLiteral("errSecInteractionNotAllowed");
    case -26275: return QStringLiteral("errSecDecode");
    case -67671: return QStringLiteral("errSecInternalError");
    default: return std::nullopt;
    }
}

BackendCredentialsStore::LoadResult BackendCredentialsStore::load() const
{
    const KeychainReply<SecureBytes> reply = m_keychain->read(itemKey());
    if (reply.status == KeychainStatusCode::itemNotFound)
        return Absent{};
    if (!reply.ok()) {
        reportCredentialsFailure(QStringLiteral("load"), reply.status, std::nullopt);
        return Unreadable{reply.status};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.value.toByteArray(), &parseError);
    if (!document.isObject()) {
        reportCredentialsFailure(QStringLiteral("decode"), std::nullopt, std::nullopt,
                                 Error{QStringLiteral("DecodingError"), QStringLiteral("The credentials item is not a JSON object.")});
        return Unreadable{decodeStatus};
    }
    Result<BackendCredentials> decoded = BackendCredentials::fromJson(document.object(), Json::DateEncoding::secondsSince1970);
    if (!decoded) {
        reportCredentialsFailure(QStringLiteral("decode"), std::nullopt, std::nullopt, decoded.error());
        return Unreadable{decodeStatus};
    }
    return Present{std::move(decoded).value()};
}

std::optional<BackendCredentials> BackendCredentialsStore::storedCredentials() const
{
    LoadResult result = load();
    if (auto* present = std::get_if<Present>(&result))
        return std::move(present->credentials);
    return std::nullopt;
}

bool BackendCredentialsStore::save(const BackendCredentials& credentials)
{
    const QByteArray data
        = QJsonDocument(credentials.toJson(Json::DateEncoding::secondsSince1970)).toJson(QJsonDocument::Compact);
    const KeychainStatus updated = m_keychain->update(itemKey(), data);
    if (updated == KeychainStatusCode::success) {
        recordCredentialsSuccess(QStringLiteral("update"));
        return true;
    }
    if (updated != KeychainStatusCode::itemNotFound) {
        reportCredentialsFailure(QStringLiteral("update"), updated, std::nullopt);
        return false;
    }
    const KeychainStatus added
        = m_keychain->add(itemKey(), data, KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    if (added == KeychainStatusCode::success) {
        recordCredentialsSuccess(QStringLiteral("add"));
        return true;
    }
    reportCredentialsFailure(QStringLiteral("add"), added, std::nullopt);
    return false;
}

bool BackendCredentialsStore::commit(const BackendCredentials& credentials)
{
    m_committed = std::optional<QString>(credentials.refreshToken);
    return save(credentials);
}

BackendCredentialsStore::RotatedSaveOutcome BackendCredentialsStore::saveRotated(const BackendCredentials& credentials,
                                                                                 const QString& spentRefreshToken)
{
    if (m_committed && (!*m_committed || **m_committed != spentRefreshToken))
        return RotatedSaveOutcome::superseded;
    if (!save(credentials))
        return RotatedSaveOutcome::failed;
    m_committed = std::optional<QString>(credentials.refreshToken);
    return RotatedSaveOutcome::saved;
}

void BackendCredentialsStore::clear()
{
    m_committed = std::optional<QString>();
    const KeychainStatus status = m_keychain->remove(itemKey());
    if (status == KeychainStatusCode::itemNotFound)
        return;
    if (status == KeychainStatusCode::success)
        recordCredentialsSuccess(QStringLiteral("clear"));
    else
        reportCredentialsFailure(QStringLiteral("clear"), status, std::nullopt);
}

} // namespace tev
