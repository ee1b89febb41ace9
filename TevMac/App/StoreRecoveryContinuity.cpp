#include "TevMac/App/StoreRecoveryContinuity.h"

#include "Platform/Telemetry/CrashReporter.h"

#include <QProcessEnvironment>

namespace tev {

QString StoreRecoveryContinuity::Decision::name() const
{
    switch (kind) {
    case Kind::refillFullAccount: return QStringLiteral("refill_full_account");
    case Kind::none: return QStringLiteral("none");
    case Kind::startAnonymousClean: return QStringLiteral("start_anonymous_clean");
    }
    return {};
}

StoreRecoveryContinuity::SessionRead StoreRecoveryContinuity::readSession(const BackendCredentialsStore::LoadResult& result)
{
    const auto* present = std::get_if<BackendCredentialsStore::Present>(&result);
    if (!present)
        return {};
    JWTUtils::SessionClaims claims = JWTUtils::isAnonymous(present->credentials.accessToken);
    if (!claims.subject && !claims.isAnonymous)
        claims = JWTUtils::isAnonymous(present->credentials.refreshToken);
    return {claims};
}

StoreRecoveryContinuity::Decision StoreRecoveryContinuity::decide(const SessionRead& session, bool keyPresent)
{
    if (!session.claims)
        return {Decision::Kind::none, std::nullopt};
    const auto& claims = *session.claims;
    const std::optional<Uuid> userId = claims.subject ? Uuid::fromString(*claims.subject) : std::nullopt;
    const bool full = claims.isAnonymous ? !*claims.isAnonymous : keyPresent;
    if (full && userId)
        return {Decision::Kind::refillFullAccount, userId};
    return {Decision::Kind::startAnonymousClean, std::nullopt};
}

void StoreRecoveryContinuity::report(const Decision& decision)
{
    if (QProcessEnvironment::systemEnvironment().contains(QStringLiteral("XCTestConfigurationFilePath")))
        return;
    CrashReporter::shared().addBreadcrumb({CrashLevel::Info, QStringLiteral("core-data"),
                                           QStringLiteral("Recovered store: session continuity"),
                                           {{QStringLiteral("decision"), decision.name()}}});
}

bool StoreRecoveryContinuity::hasRefilledFullAccount(const std::optional<Uuid>& userId, const UserDefaults& defaults)
{
    if (!userId)
        return false;
    const std::optional<QString> stored = defaults.string(refilledFullAccountKey);
    return stored && *stored == userId->uuidString().toUpper();
}

} // namespace tev
