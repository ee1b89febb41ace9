#include "TevMac/Account/PasskeyWording.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QCoreApplication>

namespace tev::PasskeyWording {

namespace {
QString passkeyWords(const char* text)
{
    return QCoreApplication::translate("PasskeyWording", text);
}

QString passkeyPick(const std::optional<QString>& biometry, const char* named, const char* plain)
{
    return biometry ? passkeyWords(named).arg(*biometry) : passkeyWords(plain);
}
} // namespace

QString signInTitle(const std::optional<QString>& biometry)
{
    return passkeyPick(biometry, "Sign in with %1", "Sign in with a passkey");
}

QString unlockButtonTitle(const std::optional<QString>& biometry)
{
    return passkeyPick(biometry, "Unlock with %1", "Unlock with a passkey");
}

QString settingsExplanation(const std::optional<QString>& biometry)
{
    return passkeyPick(biometry,
                       "Save a passkey on your security key, and you can sign in on a new Mac with %1 instead of your "
                       "password. Your planner stays end-to-end encrypted.",
                       "Save a passkey on your security key, and you can sign in on a new Mac with it instead of your "
                       "password. Your planner stays end-to-end encrypted.");
}

QString offerLine(const std::optional<QString>& biometry)
{
    return passkeyPick(biometry, "Save a passkey and sign in on a new Mac with %1, no password needed.",
                       "Save a passkey and sign in on a new Mac with it, no password needed.");
}

QString signInFailureMessage(const std::optional<QString>& biometry)
{
    return passkeyPick(biometry, "%1 sign-in didn’t work. Try again, or use your password.",
                       "Passkey sign-in didn’t work. Try again, or use your password.");
}

QString addedLine(const Date& createdAt)
{
    const DateFormatter formatter
        = DateFormatter::withTemplate(QStringLiteral("MMMd"), Locale::current(), TimeZone::current());
    return passkeyWords("Added %1").arg(formatter.string(createdAt));
}

} // namespace tev::PasskeyWording
