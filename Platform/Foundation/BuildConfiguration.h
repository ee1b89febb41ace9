#pragma once

#include "Platform/Foundation/Result.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace tev {

// Per-build values (the backend host, the deep-link scheme, the analytics key, the crash
// reporter's DSN, ...), generated into a JSON file at build time and embedded in the
// binary (a program may link its own, stronger definition of the embedded file: the
// test-backend build does). The environment variable "TEV_BUILD_CONFIGURATION" may name
// another JSON file to read instead, but only in a process that allowed it in code (tests):
// a variable alone never redirects the program or widens its trust. Nothing is cached:
// every accessor reads the configuration afresh.
namespace BuildConfiguration {

inline constexpr char backendHostKey[] = "TevBackendHost";
inline constexpr char customURLSchemeKey[] = "TevCustomURLScheme";
inline constexpr char appGroupIdentifierKey[] = "TevAppGroupIdentifier";
inline constexpr char analyticsAPIKeyKey[] = "TevAnalyticsAPIKey";
inline constexpr char crashReporterDSNKey[] = "TevCrashReporterDSN";
inline constexpr char updateFeedPublicKeyKey[] = "TevUpdateFeedPublicKey";
inline constexpr char extraCACertificateKey[] = "TevExtraCACertificate";
inline constexpr char bundleIdentifierKey[] = "CFBundleIdentifier";
inline constexpr char shortVersionKey[] = "CFBundleShortVersionString";
inline constexpr char bundleVersionKey[] = "CFBundleVersion";

inline constexpr char defaultBundleIdentifier[] = "com.brindlewharf.tev";

// The whole configuration dictionary (empty when it cannot be read or decoded).
QVariantMap infoDictionary();

// Lets "TEV_BUILD_CONFIGURATION" name the file to read, for this process. Off by default.
void allowConfigurationFileOverride(bool allowed);

// The checks of the accessors below, on a given dictionary. The error names the key and
// why it was refused, never the value.
Result<QUrl> readBackendBaseURL(const QVariantMap& info);
Result<QString> readCustomURLScheme(const QVariantMap& info);
Result<QString> readAnalyticsAPIKey(const QVariantMap& info);
Result<QString> readCrashReporterDSN(const QVariantMap& info);
// Refuses only a missing or empty value.
Result<QString> readAppGroupIdentifier(const QVariantMap& info);

// What happens when a required value is refused. The default handler logs the error
// (key and reason only) and aborts the process. Tests may install a handler that throws;
// a handler that returns is followed by an abort. Returns the previous handler.
using FatalConfigurationHandler = std::function<void(const Error&)>;
FatalConfigurationHandler setFatalConfigurationHandler(FatalConfigurationHandler handler);
[[noreturn]] void stopProgram(const Error& error);

} // namespace BuildConfiguration

// "https://" + TevBackendHost; stops the program when refused.
QUrl backendBaseURL();
// TevCustomURLScheme unchanged; stops the program when refused.
QString customURLScheme();
// The analytics client's key; stops the program when refused.
QString analyticsAPIKey();
// "https://" + the DSN (stored without scheme, must contain "@"); stops the program when refused.
QString crashReporterDSN();
// TevAppGroupIdentifier; stops the program when missing or empty.
QString appGroupIdentifier();
// The update feed's public key; empty when this build has no updater.
QString updateFeedPublicKey();

// A page of the product's website: "https://" + TevWebsiteHost + `path` ("/support", "/privacy",
// "/terms"); an empty URL when the build names no host.
QUrl websiteURL(const QString& path);

// A PEM file of CA certificates trusted beside the system's; empty when this build has none.
QString extraCACertificateFile();

// CFBundleIdentifier, or "com.brindlewharf.tev" when missing or not a text.
QString bundleIdentifier();
// CFBundleShortVersionString, or "0.0.0" when missing or not a text.
QString shortVersionString();
// CFBundleVersion, or "0" when missing or not a text.
QString bundleVersion();

} // namespace tev
