#include "Argon2Local/Argon2id.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tev;

// The reference command line is the oracle: the same password, salt and costs must give
// the same bytes, or keys derived on one device would not open data from another.
TEST(Argon2id, MatchesTheReferenceCommandLine)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("argon2"));
    if (tool.isEmpty())
        GTEST_SKIP() << "argon2 command not installed";
    QProcess process;
    process.start(tool, { "somesalt", "-id", "-t", "3", "-m", "16", "-p", "4", "-l", "32", "-r" });
    ASSERT_TRUE(process.waitForStarted());
    process.write("pw");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(-1));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray expected = process.readAllStandardOutput().trimmed();

    auto hashed = Argon2id::hash("pw", "somesalt", 65536, 3, 4, 32);
    ASSERT_TRUE(hashed.ok()) << hashed.error().message.toStdString();
    EXPECT_EQ(hashed->toHex(), expected);
    EXPECT_EQ(*Argon2id::hash("pw", "somesalt", 65536, 3, 4, 32), *hashed);
}

// RFC 9106, section 5.3 (Argon2id with a secret and associated data).
TEST(Argon2id, MatchesRfc9106Vector)
{
    auto hashed = Argon2id::hashWithContext(QByteArray(32, '\x01'), QByteArray(16, '\x02'), QByteArray(8, '\x03'),
                                            QByteArray(12, '\x04'), 32, 3, 4, 32);
    ASSERT_TRUE(hashed.ok()) << hashed.error().message.toStdString();
    EXPECT_EQ(hashed->toHex(), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(Argon2id, LibraryLimitsComeBackAsItsErrors)
{
    // The empty password is accepted.
    auto empty = Argon2id::hash({}, QByteArray(16, 's'), 64, 1, 1, 32);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->size(), 32);

    struct Case {
        QByteArray salt;
        qsizetype length;
        qint64 code;
        const char* message;
    };
    const Case cases[] = {
        { {}, 32, -6, "Salt is too short" },
        { "1234567", 32, -6, "Salt is too short" },
        { QByteArray(16, 's'), 0, -2, "Output is too short" },
        { QByteArray(16, 's'), 3, -2, "Output is too short" },
    };
    for (const auto& c : cases) {
        auto failed = Argon2id::hash("pw", c.salt, 64, 1, 1, c.length);
        ASSERT_FALSE(failed.ok());
        const auto error = Argon2Error::from(failed.error());
        ASSERT_TRUE(error.has_value()) << failed.error().code.toStdString();
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->message, QString::fromLatin1(c.message));
        EXPECT_EQ(failed.error().message, QString::fromLatin1(c.message));
    }
    EXPECT_FALSE(Argon2Error::from(Error { "other", "x" }).has_value());
}
