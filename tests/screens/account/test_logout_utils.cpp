/*
 * Tests the logout confirmation dialog against a fixture that holds a fake server, platform stores
 * and a navigator. Before each test, init saves an account, fills both key lists with values and
 * pushes a page named "tabs". Each test then clicks one of the dialog's buttons through confirm.
 * The cases check that cancelling changes nothing, that confirming sends a logout request and
 * lands on the login page, and that an unreachable server still clears the account keys while the
 * other keys stay.
 */
#include "account_screen_fixture.h"
#include "core/account/account.h"
#include "find_named.h"
#include "screens/account/login_page.h"
#include "screens/account/logout_utils.h"
#include "test_program.h"

#include <QPushButton>
#include <QTest>

namespace test_logout_utils {

using namespace Qt::Literals::StringLiterals;

namespace {

// Keys the tests expect logout to remove.
const QStringList kAccountKeys = {u"user_email"_s, u"user_name"_s,   u"auth_provider"_s,
                                  u"user_id"_s,    u"session_key"_s, u"user_sex"_s};
// Keys that must survive logout; the "u-1" in three of them matches the saved userId.
const QStringList kKeptKeys = {u"user-info-u-1"_s, u"page-view-u-1"_s, u"settings_vo_u-1"_s, u"vault_categories"_s};

} // namespace

class TestLogoutUtils : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountScreenFixture> m_fixture;
    QWidget* m_page = nullptr;

    // Matches on both visibility and text, so hidden buttons with the same label are skipped;
    // returns null when nothing matches.
    QPushButton* visibleButton(const QString& text) const
    {
        for (QPushButton* candidate : m_fixture->window.findChildren<QPushButton*>()) {
            if (candidate->isVisible() && candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    void confirm(const QString& button)
    {
        LogoutUtils::showLogoutDialog(m_page);
        // Polls, processing events, until the dialog's button is shown, then looks it up again to
        // click it.
        QTRY_VERIFY(visibleButton(button));
        visibleButton(button)->click();
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<AccountScreenFixture>();
        Account::save(Account{
            .userId = u"u-1"_s, .email = u"a@example.com"_s, .accessToken = u"token-1"_s, .expiredAt = 4102444800000});
        for (const QString& key : kAccountKeys + kKeptKeys)
            m_fixture->platform.keyValueStore().setString(key, QStringLiteral("stored"));
        m_page = new QWidget;
        // This name is what route() is compared with after cancelling.
        m_page->setObjectName(QStringLiteral("tabs"));
        m_fixture->navigator->push(m_page);
    }

    // Destroying the fixture gives the next test fresh stores and a fresh server.
    void cleanup() { m_fixture.reset(); }

    void cancelKeepsEverything()
    {
        confirm(u"Cancel"_s);

        // Gives any request time to reach the fake server before checking that none arrived.
        QTest::qWait(50);
        QVERIFY(m_fixture->server.requests.isEmpty());
        QVERIFY(Account::load());
        for (const QString& key : kAccountKeys)
            QVERIFY(m_fixture->platform.keyValueStore().string(key));
        QCOMPARE(m_fixture->route(), QStringLiteral("tabs"));
    }

    void tellsTheServerAndClearsTheAccount()
    {
        m_fixture->server.answer(R"({"data":true,"status":200})");

        confirm(u"Logout"_s);

        QTRY_VERIFY(m_fixture->page<LoginPage>());
        QCOMPARE(m_fixture->navigator->depth(), 1);
        QCOMPARE(m_fixture->server.requests.front().path, QByteArray("/user/v1/node/logout"));
        QCOMPARE(m_fixture->server.requests.front().headers.value("authorizationv2"), QByteArray("token-1"));
        QVERIFY(m_fixture->server.requests.front().body.isEmpty());
        QVERIFY(!Account::load());
    }

    void logsOutLocallyWhenTheServerIsUnreachable()
    {
        // Port 1 on localhost is used so the connection to the server fails.
        useEdition(QStringLiteral("account"), QStringLiteral("http://127.0.0.1:1"));

        confirm(u"Logout"_s);

        QTRY_VERIFY(m_fixture->page<LoginPage>());
        // A depth of 1 means the login page replaced the whole stack rather than being pushed
        // above "tabs".
        QCOMPARE(m_fixture->navigator->depth(), 1);
        QVERIFY(!Account::load());
        QVERIFY(!m_fixture->platform.secureStore().read(QStringLiteral("account_access_token")));
        for (const QString& key : kAccountKeys)
            QVERIFY2(!m_fixture->platform.keyValueStore().string(key), qPrintable(key));
        for (const QString& key : kKeptKeys)
            QVERIFY2(m_fixture->platform.keyValueStore().string(key), qPrintable(key));
        // Waits so a late snack bar would still be caught.
        QTest::qWait(50);
        QVERIFY(m_fixture->takeSnackBar().isEmpty());
    }
};

} // namespace test_logout_utils

QUILLBOX_TEST_MAIN(test_logout_utils::TestLogoutUtils)
#include "test_logout_utils.moc"
