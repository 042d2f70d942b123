/*
 * Checks the verification-code page against a scripted server. On opening it asks once for a code
 * to be mailed and starts a 60 s resend countdown; a failed send leaves Resend available at once.
 * Blank or refused codes keep the typed text and store no account, while an accepted code saves
 * the account and returns to the home route. open queues the send-code answer before building the
 * page, and later tests replace server.answers before pressing Verify.
 */
#include "account_screen_fixture.h"
#include "core/account/account.h"
#include "find_named.h"
#include "screens/account/verify_code_page.h"
#include "test_program.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace test_verify_code_page {

using namespace Qt::Literals::StringLiterals;

class TestVerifyCodePage : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test function and data row by init, and released by cleanup.
    std::unique_ptr<AccountScreenFixture> m_fixture;
    VerifyCodePage* m_page = nullptr;

    template <typename T> T* find(const char* name) const { return findNamed<T>(*m_page, name); }

    void open(const QByteArray& codeAnswer)
    {
        m_fixture->server.answer(codeAnswer);
        // This address appears in the body of both the send-code and the verify requests.
        m_page = new VerifyCodePage(QStringLiteral("ada@example.com"));
        m_fixture->navigator->push(m_page);
    }

private slots:
    void init() { m_fixture = std::make_unique<AccountScreenFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void asksForOneCodeWhenItOpens()
    {
        open(R"({"data":true,"status":200})");
        auto* resend = find<QPushButton>("resendCodeButton");

        QTRY_COMPARE(m_fixture->takeSnackBar(), QStringLiteral("Verification code sent to your email"));
        QCOMPARE(m_fixture->server.requests.size(), 1);
        QCOMPARE(m_fixture->server.requests.front().path, QByteArray("/user/v1/node/send-verify-code"));
        QCOMPARE(m_fixture->server.requests.front().body, QByteArray(R"({"email":"ada@example.com"})"));
        QCOMPARE(resend->text(), QStringLiteral("Resend in 60s"));
        QVERIFY(!resend->isEnabled());
        // The 2 s timeout gives the one-second countdown room to tick once.
        QTRY_COMPARE_WITH_TIMEOUT(resend->text(), QStringLiteral("Resend in 59s"), 2000);
        resend->click();
        // Clicking the disabled button sends nothing, so the count stays at the one request made
        // on opening.
        QCOMPARE(m_fixture->server.requests.size(), 1);
    }

    void opensWithTheFocusInTheCodeField()
    {
        // The window must be active before the page opens, or no widget in it can take the focus.
        QVERIFY(QTest::qWaitForWindowActive(&m_fixture->window));
        open(R"({"data":true,"status":200})");

        QTRY_COMPARE(QApplication::focusWidget(), find<QLineEdit>("verifyCodeInput"));
    }

    void aFailedCodeRequestMayBeRepeatedAtOnce()
    {
        // A false data value with an empty message counts as a failed send.
        open(R"({"data":false,"status":200,"message":""})");
        auto* resend = find<QPushButton>("resendCodeButton");

        QTRY_COMPARE(m_fixture->takeSnackBar(), QStringLiteral("Failed to send verification code"));
        QVERIFY(resend->isEnabled());
        QCOMPARE(resend->text(), QStringLiteral("Resend"));
        resend->click();
        QTRY_COMPARE(m_fixture->server.requests.size(), 2);
    }

    void reportsRefusedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");

        // A code of spaces is refused on the page without a request, so only the send-code request
        // is counted; its answer is left empty.
        QTest::newRow("blank") << "   " << QByteArray() << "Please enter the verification code.";
        QTest::newRow("wrong, with message")
            << "111111" << QByteArray(R"({"status":20006,"message":"Wrong code"})") << "Wrong code";
        QTest::newRow("wrong, without message") << "111111" << QByteArray(R"({"status":20006,"message":""})")
                                                << "Invalid verification code. Please try again.";
        // A success flag with an empty sessionKey is still reported as an invalid code.
        QTest::newRow("accepted without a session")
            << "111111" << QByteArray(R"({"data":{"userId":"u-9","sessionKey":"","success":true},"status":200})")
            << "Invalid verification code. Please try again.";
    }

    void reportsRefusedCodes()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        open(R"({"data":true,"status":200})");
        QTRY_COMPARE(m_fixture->takeSnackBar(), QStringLiteral("Verification code sent to your email"));
        // Replaces the queued answers, so the verify request receives this one.
        if (!answer.isEmpty())
            m_fixture->server.answers = {{200, answer}};
        find<QLineEdit>("verifyCodeInput")->setText(code);

        find<QPushButton>("verifyButton")->click();

        QTRY_COMPARE(m_fixture->takeSnackBar(), message);
        QCOMPARE(m_fixture->server.requests.size(), answer.isEmpty() ? 1 : 2);
        // The typed code stays in the field after a refusal.
        QCOMPARE(find<QLineEdit>("verifyCodeInput")->text(), code);
        QVERIFY(!Account::load());
    }

    void logsInWithTheCode_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("verify button") << false;
        QTest::newRow("Enter in the code field") << true;
    }

    void logsInWithTheCode()
    {
        QFETCH(bool, byEnter);
        open(R"({"data":true,"status":200})");
        QTRY_COMPARE(m_fixture->server.requests.size(), 1);
        m_fixture->server.answers = {
            {200, R"({"data":{"userId":"u-9","sessionKey":"s","success":true},"status":200})"}};
        // The surrounding spaces are trimmed: the request body carries "1234".
        find<QLineEdit>("verifyCodeInput")->setText(QStringLiteral(" 1234 "));
        // Taken before login so the expected expiry can be computed from the same fixture clock.
        const qint64 now = m_fixture->platform.clock().now().toMSecsSinceEpoch();

        if (byEnter)
            QTest::keyClick(find<QLineEdit>("verifyCodeInput"), Qt::Key_Return);
        else
            find<QPushButton>("verifyButton")->click();

        QTRY_COMPARE(m_fixture->route(), QStringLiteral("homeTree"));
        // The navigator is reset to a single screen, the home route.
        QCOMPARE(m_fixture->navigator->depth(), 1);
        QCOMPARE(m_fixture->server.requests[1].body, QByteArray(R"({"email":"ada@example.com","verifyCode":"1234"})"));
        const auto account = Account::load();
        QVERIFY(account);
        QCOMPARE(account->email, QStringLiteral("ada@example.com"));
        // The session lasts 30 days: 30 × 86,400,000 ms = 2,592,000,000 ms after now.
        QCOMPARE(account->expiredAt, now + 2'592'000'000);
        QCOMPARE(m_fixture->stored("auth_provider"), QStringLiteral("email"));
    }

    void takesAtMostSixCharacters()
    {
        open(R"({"data":true,"status":200})");
        auto* code = find<QLineEdit>("verifyCodeInput");
        code->setText(QStringLiteral("12345678"));
        // The field keeps at most six characters, and anything beyond them is dropped.
        QCOMPARE(code->text(), QStringLiteral("123456"));
    }
};

} // namespace test_verify_code_page

QUILLBOX_TEST_MAIN(test_verify_code_page::TestVerifyCodePage)
#include "test_verify_code_page.moc"
