// The acknowledgements: the licence file's sections, links in licence texts, and the list the
// build made of the libraries the program links.

#include "TevMac/App/MacAboutWindow.h"
#include "TevMac/App/MacAcknowledgements.h"
#include "TevMac/App/MacAcknowledgementsWindow.h"

#include <QLabel>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace MacAcknowledgementsTests {
using namespace tev;

TEST(AcknowledgementsFile, SectionsFollowTheirHeadingLinesOnly)
{
    const QString text = QStringLiteral(
        "preamble that belongs nowhere\n"
        "#   argon2  \t\n"
        "\n"
        "first line\n"
        "#nokey stays text\n"
        "## also text\n"
        "\n"
        "last line\n"
        "\n"
        "# sqlite3\n"
        "old\n"
        "# sqlite3\n"
        "  new  \n");
    const QHash<QString, QString> sections = parseAcknowledgements(text);
    EXPECT_EQ(sections.keys().size(), 2);
    EXPECT_EQ(sections.value("argon2"), QStringLiteral("first line\n#nokey stays text\n## also text\n\nlast line"));
    EXPECT_EQ(sections.value("sqlite3"), QStringLiteral("new"));
    EXPECT_TRUE(parseAcknowledgements(QStringLiteral("no heading at all")).isEmpty());
}

TEST(AcknowledgementsFile, UnreadableOrNotUtf8GivesNothing)
{
    EXPECT_FALSE(readAcknowledgementsFile(QStringLiteral(":/tev/app/missing.md")));
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("\xff\xfe broken");
    file.close();
    EXPECT_FALSE(readAcknowledgementsFile(file.fileName()));
}

TEST(AcknowledgementsLinks, OnlyWrittenOutHttpAddressesBecomeLinks)
{
    struct Case {
        const char* text;
        std::vector<QString> links;
    };
    const std::vector<Case> cases {
        {"See https://www.sqlite.org/copyright.html.", {"https://www.sqlite.org/copyright.html"}},
        {"at <http://example.org/a?b=c>, or", {"http://example.org/a?b=c"}},
        {"www.example.org has no scheme", {}},
        {"ftp://example.org/pub is another scheme", {}},
        {"HTTPS://EXAMPLE.ORG in capitals", {}},
        {"(https://a.example/x) and https://b.example", {"https://a.example/x", "https://b.example"}},
    };
    for (const Case& c : cases) {
        std::vector<QString> found;
        for (const MacTextLink& link : textLinks(QString::fromLatin1(c.text)))
            found.push_back(link.url.toString());
        EXPECT_EQ(found, c.links) << c.text;
    }
    EXPECT_EQ(linkedText(QStringLiteral("a <b> https://x.example/?q=1&r=2")),
              QStringLiteral("a &lt;b&gt; <a href=\"https://x.example/?q=1&amp;r=2\" style=\"text-decoration: underline\">"
                             "https://x.example/?q=1&amp;r=2</a>"));
}

TEST(AcknowledgementsWindow, ListsTheLinkedLibrariesWithTheirLicences)
{
    const auto& libraries = acknowledgedLibraries();
    QStringList keys;
    for (const auto& library : libraries)
        keys << library.key;
    // What the program links, as the build found it.
    for (const char* key : {"qt6-base", "sqlite3", "openssl", "argon2", "icu", "libsecret", "libical3", "qcoro"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(keys.contains(QStringLiteral("googletest")));
    for (const auto& library : libraries)
        EXPECT_FALSE(acknowledgementTexts().value(library.key).isEmpty()) << library.key.toStdString();

    MacAcknowledgementsWindow window;
    EXPECT_EQ(window.minimumSize(), QSize(404, 360));
    const QString shown = window.browser()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Acknowledgements")));
    EXPECT_TRUE(shown.contains(QStringLiteral("The password hash that guards your encryption key")));
    EXPECT_TRUE(shown.contains(QStringLiteral("SQLite")));
}

TEST(AboutWindow, ShowsTheVersionWithItsBuildAndFallsBack)
{
    MacAboutWindow about({{"CFBundleShortVersionString", "1.4.2"}, {"CFBundleVersion", "31"}});
    EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("Version 1.4.2 (31)"));
    MacAboutWindow bare({});
    EXPECT_EQ(bare.versionLabel()->text(), QStringLiteral("Version 0.0.0 (0)"));

    EXPECT_EQ(appDisplayName({}), QStringLiteral("Tev"));
    EXPECT_EQ(appDisplayName({{"CFBundleName", "Tev Beta"}, {"CFBundleDisplayName", 3}}), QStringLiteral("Tev Beta"));
    EXPECT_EQ(appCopyright({{"NSHumanReadableCopyright", ""}}), std::nullopt);
}

} // namespace MacAcknowledgementsTests
