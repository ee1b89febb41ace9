#pragma once

#include "Platform/Foundation/Date.h"

#include <QString>
#include <optional>

namespace tev {

// The passkey texts of the sign-in screen, the key re-authorisation, Settings and the offer.
// They name the authenticator's biometry when this Mac has one ("Touch ID", a fingerprint
// reader's name); without one they speak of "a passkey". Passkeys here live on the security
// key or built-in authenticator, not in a synced keychain, and the texts say so.
namespace PasskeyWording {
QString signInTitle(const std::optional<QString>& biometry);
QString unlockButtonTitle(const std::optional<QString>& biometry);
QString settingsExplanation(const std::optional<QString>& biometry);
QString offerLine(const std::optional<QString>& biometry);
QString signInFailureMessage(const std::optional<QString>& biometry);
// "Added Sep 30": the creation date with the "MMMd" skeleton in the current locale.
QString addedLine(const Date& createdAt);
} // namespace PasskeyWording

} // namespace tev
