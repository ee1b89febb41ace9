#include "AccountTestSupport.h"

#include "TevMac/Account/AccountServices.h"
#include "TevMac/Account/ProfilePhotoStreamComparison.h"

namespace ProfilePhotoTests {
using namespace tev;
using namespace tev::accounttest;
using testbackend::Fault;
using Verdict = ProfilePhotoStreamComparison::Verdict;

TEST(ProfilePhotoComparison, TheAnnouncedLengthAndTheFirst16KiBDecide)
{
    const QByteArray local(20000, 'a');
    QByteArray laterDiffers = local;
    laterDiffers[19000] = 'b';
    struct Case {
        const char* name;
        QByteArray local;
        QByteArray body;
        qint64 announced;
        Verdict verdict;
        qsizetype read; // bytes read before the comparison stopped
    };
    const Case cases[] = {
        {"length differs: changed, whole body kept", "abc", "abcd", 4, Verdict::changed, 4},
        {"no length, same bytes: unchanged at the end", "abc", "abc", -1, Verdict::unchanged, 3},
        {"no length, one byte more: changed", "abc", "abcd", -1, Verdict::changed, 4},
        {"same length, first 16 KiB equal: unchanged", local, laterDiffers, 20000, Verdict::unchanged, 16384},
        {"same length, an early byte differs", "abc", "abd", 3, Verdict::changed, 3},
        {"small photo compared whole", "abc", "abc", 3, Verdict::unchanged, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfilePhotoStreamComparison comparison(c.local, c.announced);
        if (comparison.consumeAll(c.body))
            comparison.finish();
        EXPECT_EQ(comparison.verdict, c.verdict);
        EXPECT_EQ(comparison.received.size(), c.read);
    }
}

TEST(ProfilePhotoComparison, OnlyTheBackendsHostOverHttpsIsTrusted)
{
    const QUrl host(QStringLiteral("https://127.0.0.1:4433"));
    EXPECT_TRUE(ProfileService::isTrustedPhotoURL(QUrl(QStringLiteral("https://127.0.0.1:4433/photos/a")), host));
    for (const char* url : {"http://127.0.0.1:4433/photos/a", "https://127.0.0.2:4433/photos/a",
                            "https://127.0.0.1:4434/photos/a", "https://user@127.0.0.1:4433/photos/a",
                            "file:///etc/passwd", "not a url"})
        EXPECT_FALSE(ProfileService::isTrustedPhotoURL(QUrl(QString::fromLatin1(url)), host)) << url;
}

class ProfilePhoto : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        run(session().restoreSessionAtLaunch());
        account = createServerAccount(QStringLiteral("pho@example.com"));
        userId = signIn(account);
    }
    ProfileService& service() { return services->accountServices().profile(); }
    std::optional<BackendSessionSubject> subject()
    {
        return BackendSessionSubject{session().committedSessionSubject().value_or(QString())};
    }
    // Another device changes the photo (and the profile row with it).
    void photoChangedElsewhere(const QByteArray& bytes)
    {
        ASSERT_TRUE(run(session().client().uploadProfilePhoto(bytes, ProfilePhotoContentType::jpeg, subject())).ok());
        UserProfilePatchRequest patch;
        patch.firstName = PatchValue<QString>::set(QStringLiteral("Elsewhere"));
        ASSERT_TRUE(run(session().client().patchUserProfile(patch, subject())).ok());
    }
    void forgetLocalBytes()
    {
        Row<CDUserProfile> row = profile();
        row->setProfilePhotoData(std::nullopt);
        store().save(SaveOrigin::local);
    }
    int photoDownloads()
    {
        int count = 0;
        for (const auto& request : server->requests())
            count += request.path.startsWith(u"/photos/") ? 1 : 0;
        return count;
    }
    // The photo endpoint is down for every retry of one call.
    void photoEndpointDown()
    {
        Fault down = Fault::respond(QStringLiteral("/user/profile/photo"), 503);
        down.remaining = 100;
        server->injectFault(down);
    }

    ServerAccount account;
    Uuid userId;
};

TEST_F(ProfilePhoto, UploadedThenRestoredThenRevalidatedAgainstTheServer)
{
    const QByteArray first(3000, 'A');
    run(service().uploadProfilePhoto(first));
    EXPECT_FALSE(profile()->profilePhotoNeedsSync());
    ASSERT_TRUE(profile()->profilePhotoURL());

    // A new device: no bytes, so the refresh restores them and confirms the row version.
    forgetLocalBytes();
    auto refreshed = run(service().refresh());
    ASSERT_TRUE(refreshed.ok());
    EXPECT_EQ(profile()->profilePhotoData(), first);
    EXPECT_DOUBLE_EQ(ProfileService::confirmedPhotoVersion(userId, *defaults)->secondsSince1970(), refreshed->updatedAt.secondsSince1970());

    // Unchanged server row: no download.
    int downloads = photoDownloads();
    ASSERT_TRUE(run(service().refresh()).ok());
    run(service().photoRevalidationSettled());
    EXPECT_EQ(photoDownloads(), downloads);

    // Changed elsewhere: the revalidation reads the new photo and keeps it.
    const QByteArray second(5000, 'B');
    photoChangedElsewhere(second);
    auto later = run(service().refresh());
    ASSERT_TRUE(later.ok());
    run(service().photoRevalidationSettled());
    EXPECT_EQ(profile()->profilePhotoData(), second);
    EXPECT_DOUBLE_EQ(ProfileService::confirmedPhotoVersion(userId, *defaults)->secondsSince1970(), later->updatedAt.secondsSince1970());
    EXPECT_EQ(photoDownloads(), downloads + 1);
}

TEST_F(ProfilePhoto, ARestoreRetriesOnceAndRefusesWhatItMustNotStore)
{
    run(service().uploadProfilePhoto(QByteArray(100, 'P')));
    const QString url = *profile()->profilePhotoURL();

    struct Case {
        const char* name;
        std::optional<Fault> fault;
        QString photoURL;
        bool restored;
        int downloads;
    };
    Fault emptyOnce = Fault::respond(QStringLiteral("/photos/"), 200, {});
    Fault emptyTwice = emptyOnce;
    emptyTwice.remaining = 2;
    Fault tooLarge = Fault::respond(QStringLiteral("/photos/"), 200, QByteArray(ProfileService::photoByteLimit + 1, 'x'));
    tooLarge.remaining = 2;
    QString plainHttp = url;
    plainHttp.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    QString otherHost = url;
    otherHost.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const Case cases[] = {
        {"an empty body, then the photo", emptyOnce, url, true, 2},
        {"empty twice: given up until the next refresh", emptyTwice, url, false, 2},
        {"larger than any profile photo", tooLarge, url, false, 2},
        {"not over HTTPS", std::nullopt, plainHttp, false, 0},
        {"another host", std::nullopt, otherHost, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetLocalBytes();
        Row<CDUserProfile> row = profile();
        row->setProfilePhotoURL(c.photoURL);
        store().save(SaveOrigin::local);
        server->clearRequests();
        if (c.fault)
            server->injectFault(*c.fault);
        run(service().restoreProfilePhoto(Date::now()));
        server->clearFaults();
        EXPECT_EQ(profile()->profilePhotoData().has_value(), c.restored);
        EXPECT_EQ(photoDownloads(), c.downloads);
    }
}

TEST_F(ProfilePhoto, LocalPhotoWorkIsOwedUntilItLands)
{
    // A failed upload keeps the bytes and the owed mark; the next foreground sends them.
    photoEndpointDown();
    run(service().uploadProfilePhoto(QByteArray(10, 'x')));
    EXPECT_TRUE(profile()->profilePhotoNeedsSync());
    server->clearFaults();
    run(service().retryPendingPhotoWork());
    EXPECT_FALSE(profile()->profilePhotoNeedsSync());
    EXPECT_TRUE(server->profile(userId.lowercaseString())->contains(QStringLiteral("profile_photo_url")));

    // Two photos chosen quickly: the second waits for the first and then goes out.
    auto first = std::make_shared<bool>(false);
    [](ProfileService& s, std::shared_ptr<bool> done) -> QCoro::Task<> {
        auto uploading = s.uploadProfilePhoto(QByteArray(10, '1'));
        co_await std::move(uploading);
        *done = true;
    }(service(), first);
    run(service().uploadProfilePhoto(QByteArray(10, '2')));
    ASSERT_TRUE(spinUntil([&] { return *first; }));
    EXPECT_EQ(profile()->profilePhotoData(), QByteArray(10, '2'));
    EXPECT_FALSE(profile()->profilePhotoNeedsSync());
    EXPECT_EQ(server->lastRequest(QStringLiteral("/user/profile/photo"))->body, QByteArray(10, '2'));

    // Removed while offline: gone here at once, the delete resent later; a refresh meanwhile
    // does not bring the photo back.
    photoEndpointDown();
    run(service().removeProfilePhoto());
    EXPECT_FALSE(profile()->profilePhotoData());
    EXPECT_TRUE(profile()->profilePhotoNeedsSync());
    ASSERT_TRUE(run(service().refresh()).ok());
    EXPECT_FALSE(profile()->profilePhotoData());
    server->clearFaults();
    run(service().retryPendingPhotoWork());
    EXPECT_FALSE(profile()->profilePhotoNeedsSync());
    EXPECT_FALSE(server->profile(userId.lowercaseString())->contains(QStringLiteral("profile_photo_url")));

    // Empty or oversized bytes never replace the photo nor reach the backend.
    const int sent = server->requestCount(QStringLiteral("/user/profile/photo"));
    run(service().uploadProfilePhoto(QByteArray()));
    run(service().uploadProfilePhoto(QByteArray(ProfileService::photoByteLimit + 1, 'x')));
    EXPECT_EQ(server->requestCount(QStringLiteral("/user/profile/photo")), sent);
}

} // namespace ProfilePhotoTests
