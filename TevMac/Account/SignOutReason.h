#pragma once

#include "BackendClient/BackendError.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tev {

// Why a session ended; the raw value goes into the sign-out diagnostics.
enum class SignOutReason { userInitiated, accountDeleted, refreshFailed };

QString rawValue(SignOutReason reason);
// Exactly "user_initiated", "account_deleted" or "refresh_failed".
std::optional<SignOutReason> signOutReasonFromRawValue(const QString& text);

// The name of the error's case, without anything it carries.
QString backendErrorCaseLabel(const BackendError& error);
// The group of a URL-loading failure: "offline", "timeout", "cancelled", "tls", "dns",
// "connection_lost" or "other".
QString urlErrorKind(int code);

// Text pairs describing the error that ended a session, for the sign-out diagnostics.
using SignOutErrorDetails = QList<QPair<QString, QString>>;
SignOutErrorDetails signOutErrorDetails(const AnyError& error);

} // namespace tev
