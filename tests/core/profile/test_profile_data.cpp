/*
 * Exercises ProfileData against a fake user server and a platform fixture that supplies the
 * key-value store and an adjustable clock. Before each test, init points the "account" edition at
 * the server and saves a signed-in account. Cleanup destroys the server before the fixture. Tests
 * run the one-time loadUserData, mostly through load(), or call refreshUserDataFromServer. They
 * then check the shown values, the requests the server saw and what ends up in the store under the
 * per-user keys user-info-u-1 and page-view-u-1.
 */
#include "core/account/account.h"
#include "core/profile/profile_data.h"
#include "edition.h"
#include "platform_fixture.h"
#include "test_program.h"
#include "user_server.h"

#include <QSignalSpy>
#include <QTest>

namespace test_profile_data {

using namespace Qt::Literals::StringLiterals;

namespace {

// Server envelope with an empty name, so the shown name has to come from the account's email
// instead.
const QByteArray kUserInfo = R"({"data":{"userId":"u-1","name":"","motherLang":1},"status":200})";

} // namespace

class TestProfileData : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlatformFixture> m_platform;
    std::unique_ptr<UserServer> m_server;
    Account m_account;

    QString stored(const QString& key) const
    {
        return m_platform->keyValueStore().string(key).value_or(QStringLiteral("<none>"));
    }

    // Runs the one-time load and waits for its server fetch.
    void load(ProfileData& data, int requests = 1)
    {
        data.loadUserData();
        QTRY_COMPARE(m_server->requests.size(), requests);
        // The short wait lets the reply be handled and cached after the request has been counted.
        QTest::qWait(50);
    }

private slots:
    void init()
    {
        m_platform = std::make_unique<PlatformFixture>();
        m_server = std::make_unique<UserServer>();
        useEdition(QStringLiteral("account"), m_server->baseUrl());
        // The token expires one minute after the fixture clock's current time, so it is still
        // valid during each test.
        m_account = Account{.userId = u"u-1"_s,
                            .email = u"jane.doe_smith@example.com"_s,
                            .accessToken = u"token"_s,
                            .expiredAt = m_platform->clock().now().toMSecsSinceEpoch() + 60000};
        Account::save(m_account);
    }

    void cleanup()
    {
        m_server.reset();
        m_platform.reset();
    }

    void aGuestLoadsNothing()
    {
        Account::clear();
        // With the account cleared, neither the load nor the refresh may contact the server.
        ProfileData data;
        data.loadUserData();
        data.refreshUserDataFromServer();
        QTest::qWait(50);
        QVERIFY(!data.isLoggedIn());
        QVERIFY(m_server->requests.isEmpty());
        // The name a guest sees when no account is stored.
        QCOMPARE(data.shownName(), QStringLiteral("John Doe"));
    }

    void fetchesAndCachesTheAccount()
    {
        m_server->answer(kUserInfo);
        // Vault document with one category holding one entry; it drives the password count and the
        // last-activity time.
        m_platform->keyValueStore().setString(u"vault_categories"_s,
                                              uR"({"A":[{"updatedTime":"2024-05-02T09:30:00.000"}]})"_s);
        ProfileData data;

        load(data);

        QVERIFY(data.isLoggedIn());
        // The access token is sent unchanged in the authorizationv2 header.
        QCOMPARE(m_server->requests.front().headers.value("authorizationv2"), QByteArray("token"));
        // Because the server name is empty, the name is built from the email's local part, split
        // at '.' and '_' and capitalised word by word.
        QCOMPARE(data.shownName(), QStringLiteral("Jane Doe Smith"));
        QCOMPARE(data.shownEmail(), m_account.email);
        QCOMPARE(data.totalPasswords(), 1);
        QCOMPARE(data.lastActivity(), QDateTime(QDate(2024, 5, 2), QTime(9, 30)));
        QCOMPARE(data.deviceRows().size(), 1);
        QVERIFY(data.deviceRows().front().isCurrent);
        // Only the "data" object is cached, without the status envelope.
        QCOMPARE(stored(u"user-info-u-1"_s), QStringLiteral(R"({"userId":"u-1","name":"","motherLang":1})"));
        QVERIFY(stored(u"page-view-u-1"_s).contains(uR"("createDate":"2025-10-31T00:00:00.000")"_s));
    }

    void readsTheCachesBeforeTheServerAnswers()
    {
        m_platform->keyValueStore().setString(u"user-info-u-1"_s,
                                              uR"({"userId":"u-1","name":"Cached Name","motherLang":1})"_s);
        m_platform->keyValueStore().setString(
            u"page-view-u-1"_s, uR"({"account":{"email":"other@example.com","createDate":"2024-01-02T00:00:00.000"},)"
                                uR"("usage":{"totalPasswords":7,"totalCategories":3,"storageUsed":4.5}})"_s);
        ProfileData data;

        data.loadUserData();

        QCOMPARE(data.shownName(), QStringLiteral("Cached Name"));
        QCOMPARE(data.shownEmail(), m_account.email);
        QCOMPARE(data.memberSince(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        QCOMPARE(data.totalPasswords(), 7);
        QCOMPARE(data.storageUsed(), 4.5);

        // The member-since date travels back into the cache unchanged.
        m_server->answer(kUserInfo);
        data.refreshUserDataFromServer();
        // The refresh rewrites the page-view cache but keeps the cached createDate.
        QTRY_VERIFY(stored(u"page-view-u-1"_s).contains(uR"("createDate":"2024-01-02T00:00:00.000")"_s));
        // Without a vault document the storage figure stays.
        QCOMPARE(data.storageUsed(), 4.5);
    }

    void skipsAnUnreadablePageView()
    {
        m_platform->keyValueStore().setString(u"page-view-u-1"_s, uR"({"usage":{"storageUsed":"12"}})"_s);
        ProfileData data;
        // A storageUsed given as text makes the whole cache unreadable; the test expects this info
        // message.
        QTest::ignoreMessage(QtInfoMsg, "Failed to decode page view cache: storageUsed is not a number");
        data.loadUserData();
        // An unreadable cache is skipped, so storage stays at its default of zero.
        QCOMPARE(data.storageUsed(), 0.0);
    }

    void notLoggedInOnTheServerTurnsTheTabIntoTheGuestView()
    {
        // A 401 reply with status 20000 is handled as the user being logged out on the server.
        m_server->answer(R"({"status":20000,"message":"用户未登录"})", 401);
        m_platform->keyValueStore().setString(u"user-info-u-1"_s, uR"({"userId":"u-1","name":"N","motherLang":1})"_s);
        ProfileData data;

        load(data);

        QVERIFY(!data.isLoggedIn());
        // The saved account is removed, but the cached user info is left exactly as it was.
        QVERIFY(!Account::load());
        QCOMPARE(stored(u"user-info-u-1"_s), QStringLiteral(R"({"userId":"u-1","name":"N","motherLang":1})"));
    }

    void refreshesAtMostOnceInTwoSeconds()
    {
        m_server->answer(kUserInfo);
        ProfileData data;
        load(data);

        // The fetch made by load does not hold back the first refresh; the second call right after
        // it is dropped.
        data.refreshUserDataFromServer();
        data.refreshUserDataFromServer();
        QTRY_COMPARE(m_server->requests.size(), 2);
        QTest::qWait(100);
        QCOMPARE(m_server->requests.size(), 2);
        // The wall clock going back or forth does not matter.
        m_platform->clock().advance(-3600000);
        data.refreshUserDataFromServer();
        QTest::qWait(100);
        QCOMPARE(m_server->requests.size(), 2);
        // Once two seconds have passed, a refresh reaches the server again.
        QTest::qWait(2000);
        data.refreshUserDataFromServer();
        QTRY_COMPARE(m_server->requests.size(), 3);
    }

    void anAccountWithoutEmailShowsNone()
    {
        m_account.email.clear();
        Account::save(m_account);
        m_server->answer(kUserInfo);
        ProfileData data;
        load(data);
        QCOMPARE(data.shownEmail(), QString());
        // With no email and an empty server name, the name falls back to "User" and the email
        // stays empty.
        QCOMPARE(data.shownName(), QStringLiteral("User"));
    }
};

} // namespace test_profile_data

QUILLBOX_TEST_MAIN(test_profile_data::TestProfileData)
#include "test_profile_data.moc"
