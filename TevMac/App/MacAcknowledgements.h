#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace tev {

// One open-source library the program links: the key of its section in the licence file
// (its source package name), its name as shown, and what the program uses it for.
struct MacAcknowledgedLibrary {
    QString key;
    QString displayName;
    QString usage;
};

// The libraries the build found linked, in the order the build listed them.
const std::vector<MacAcknowledgedLibrary>& acknowledgedLibraries();
// Section key → licence text, read once from the embedded licence file.
const QHash<QString, QString>& acknowledgementTexts();

// The text of a licence file, or none when it is missing, unreadable or not UTF-8.
std::optional<QString> readAcknowledgementsFile(const QString& path);
// A line "# key" opens a section; other lines belong to the section opened last (lines before
// the first are ignored). A section's text is trimmed of surrounding blank lines and white
// space; a later section with the same key wins. No other markup means anything.
QHash<QString, QString> parseAcknowledgements(const QString& text);
// The library list: lines of key, name and usage separated by tabs.
std::vector<MacAcknowledgedLibrary> parseAcknowledgedLibraries(const QString& text);

// Written-out web addresses that start with "http://" or "https://".
struct MacTextLink {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;
    bool operator==(const MacTextLink&) const = default;
};
std::vector<MacTextLink> textLinks(const QString& text);
// The text as escaped HTML with every link of textLinks() as an underlined anchor.
QString linkedText(const QString& text);

} // namespace tev
