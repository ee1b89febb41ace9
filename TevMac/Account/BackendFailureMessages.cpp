#include "TevMac/Account/BackendFailureMessages.h"

#include <QCoreApplication>

namespace tev {

namespace {
QString accountText(const char* text)
{
    return QCoreApplication::translate("BackendFailureMessages", text);
}

QString somethingWentWrong()
{
    //: Shown on account screens when a request failed for a reason the person cannot act on.
    return accountText("Something went wrong. Please try again.");
}
} // namespace

QString connectionErrorText(const NetworkError& error)
{
    switch (error.code) {
    case NetworkError::notConnectedToInternet:
    case NetworkError::dataNotAllowed:
    case -1018: // international roaming off
        //: Shown on account screens when the Mac has no network connection.
        return accountText("You’re offline. Connect to a network and try again.");
    default:
        //: Shown on account screens when the connection to the server failed.
        return accountText("Connection error. Please check your internet and try again.");
    }
}

QString backendErrorText(const BackendError& error)
{
    using Case = BackendError::Case;
    switch (error.kind()) {
    case Case::transport:
        return connectionErrorText(*error.networkError());
    case Case::invalidCredentials:
        //: Shown when signing in failed; never says whether the e-mail or the password was wrong.
        return accountText("Incorrect email or password.");
    case Case::unauthorized:
    case Case::missingCredentials:
    case Case::refreshFailed:
    case Case::refreshTokenNotFound:
    case Case::refreshTokenExpired:
    case Case::sessionReplayDetected:
        //: Shown on account screens when the session has ended.
        return accountText("Your session expired. Please sign in again.");
    case Case::refreshUnavailable:
        //: Shown on account screens when the session could not be renewed for now.
        return accountText("Couldn’t refresh your session. Please check your connection and try again.");
    case Case::forbidden:
        //: Shown on account screens when the server refused the account.
        return accountText("We couldn’t verify your account. Please sign in again.");
    case Case::serverError:
        if (error.statusCode() == 429)
            //: Shown on account screens when the server rate-limits the person.
            return accountText("Too many attempts. Please wait a few minutes and try again.");
        //: Shown on account screens when the server is down.
        return accountText("Our servers are temporarily unavailable. Please try again in a moment.");
    case Case::decoding:
    case Case::invalidResponse:
    case Case::invalidRequest:
    case Case::clientError:
    case Case::contentIntegrityFailed:
    case Case::blobTooLarge:
    case Case::syncConflict:
    case Case::sessionChanged:
    case Case::cancelled:
        break;
    }
    return somethingWentWrong();
}

QString backendErrorMessage(const AnyError& error)
{
    switch (error.origin()) {
    case AnyError::Origin::backend:
        return backendErrorText(*error.backendError());
    case AnyError::Origin::network:
        return connectionErrorText(*error.networkError());
    case AnyError::Origin::cancellation:
    case AnyError::Origin::other:
        break;
    }
    return somethingWentWrong();
}

} // namespace tev
