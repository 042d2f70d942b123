/*
 * Tests a sign-in that hands the user a Google authorization page, takes the browser's redirect on
 * a loopback listener, and trades the returned code for tokens. Each test builds a Flow, which
 * points the sign-in at a FakeAuthorizationServer through environment variables, captures the
 * authorization URL instead of launching a browser, plays the browser itself, and records the
 * result together with whether the listener still took connections at that moment. The fake
 * server's decision (how the authorization page redirects) and token answer (how the token
 * endpoint replies) choose the path taken. Within a Flow the order is start, wait for the URL,
 * openInBrowser, then wait for the result.
 */
#include "build_settings.h"
#include "core/account/google_loopback_sign_in.h"
#include "fake_authorization_server.h"
#include "running_localizations.h"
#include "test_program.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace test_google_loopback_sign_in {

namespace {

// An identity token whose payload names the account; its signature is not looked at here.
const QByteArray kIdToken = "header." +
                            QByteArray(R"({"email":"g@example.com","name":"Grace Hopper"})")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                            ".signature";

// A sign-in against a fake authorization server on loopback, reached through the addresses a
// test run may set, with the browser played by the test.
struct Flow
{
    // The tests set its decision and tokenAnswer before the browser step, and read tokenRequests,
    // one decoded form per token request received.
    FakeAuthorizationServer authority;
    // Filled by the callback handed to the sign-in as its browser opener; start clears it so a
    // wait on isValid sees this flow's URL and not the previous one's.
    QUrl authorizationUrl;
    // Assigned last in the reply handler, so anyone waiting on it finds resultAfterMs and
    // listeningAtResult already filled.
    std::optional<SignInResult> result;
    // Whether the redirect listener still took connections when the result came.
    std::optional<bool> listeningAtResult;
    // When the result came, from the press.
    qint64 resultAfterMs = 0;
    QElapsedTimer sincePress;
    // Plays the browser: the authorization page it opens is what leads the request on to the
    // loopback redirect URI.
    QNetworkAccessManager browser;
    // The status and page the browser ended on, once it has.
    std::optional<int> pageStatus;
    QByteArray page;
    // Built in the constructor only after the environment variables are set, because
    // googleEndpoints() reads them as its argument is evaluated.
    std::unique_ptr<GoogleLoopbackSignIn> signIn;

    // Defaults are the production limits; single tests pass 300 or 400 ms so a timeout shows up
    // quickly.
    explicit Flow(std::chrono::milliseconds timeLimit = GoogleLoopbackSignIn::kTimeLimit,
                  std::chrono::milliseconds tokenDeadline = GoogleLoopbackSignIn::kTokenDeadline)
    {
        authority.idToken = kIdToken;
        // The endpoint overrides below are taken only while this reads "true"; the endpoint test
        // shows both conditions are needed.
        qputenv("QUILLBOX_TEST_MODE", "true");
        qputenv("QUILLBOX_GOOGLE_AUTHORIZATION_URL", authority.authorizationUrl().toEncoded());
        qputenv("QUILLBOX_GOOGLE_TOKEN_URL", authority.tokenUrl().toEncoded());
        signIn = std::make_unique<GoogleLoopbackSignIn>(
            QStringLiteral("client-1"), QString(), [this](const QUrl& url) { authorizationUrl = url; },
            GoogleLoopbackSignIn::googleEndpoints(), timeLimit, tokenDeadline);
    }

    // Only the address overrides are removed; the test-mode variable stays "true", the same state
    // the endpoint test restores.
    ~Flow()
    {
        qunsetenv("QUILLBOX_GOOGLE_AUTHORIZATION_URL");
        qunsetenv("QUILLBOX_GOOGLE_TOKEN_URL");
    }

    // Reads one query item of the captured URL fully decoded, so redirect_uri comes back as a
    // plain loopback URL; a missing item yields an empty string.
    QString parameter(const char* name) const
    {
        return QUrlQuery(authorizationUrl).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    }

    // Only meaningful once the authorization URL has been captured, since the port comes from its
    // redirect_uri.
    quint16 redirectPort() const { return static_cast<quint16>(QUrl(parameter("redirect_uri")).port()); }

    // Resets the captured URL and result, starts the press clock, and asks for a sign-in whose
    // answer is recorded by the handler below.
    void start()
    {
        authorizationUrl.clear();
        result.reset();
        sincePress.start();
        signIn->signIn(AsyncReply<SignInResult>(nullptr, [this](const SignInResult& answer) {
            resultAfterMs = sincePress.elapsed();
            // A blocking connect inside the answer handler samples the listener at the instant the
            // result is delivered; success within 1000 ms means the listener was still open, so
            // false is the expected value.
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, redirectPort());
            listeningAtResult = probe.waitForConnected(1000);
            result = answer;
        }));
    }

    // What the browser does: it opens the authorization page and follows where that sends it.
    void openInBrowser()
    {
        pageStatus.reset();
        page.clear();
        // Each call issues a fresh request; pageStatus and page are cleared first so a wait on
        // pageStatus sees only this request's outcome.
        QNetworkReply* reply = browser.get(QNetworkRequest(authorizationUrl));
        // Using the reply as context ties the handler's lifetime to the reply, and deleteLater
        // lets the body still be read in the same handler.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            // With no HTTP status (a connection error) the attribute converts to 0, so pageStatus
            // is set either way and the tests compare it to 200.
            pageStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            page = reply->readAll();
        });
    }

    // The press and the browser's part of it; true once the flow has its result.
    [[nodiscard]] bool signInThroughBrowser()
    {
        start();
        // qWaitFor uses its default timeout here; false means the sign-in never produced an
        // authorization URL.
        if (!QTest::qWaitFor([this] { return authorizationUrl.isValid(); }))
            return false;
        openInBrowser();
        // Five seconds is well beyond the 300 ms deadline and 400 ms limit the timing tests shrink
        // to.
        return QTest::qWaitFor([this] { return result.has_value(); }, 5000);
    }

    // A failed flow leaves nothing behind: the next press, answered as it should be, signs in.
    [[nodiscard]] bool nextPressSignsIn()
    {
        // Only the token answer is reset; a test that left the decision at something other than
        // Grant must reset it itself, as the cancellation test does.
        authority.tokenAnswer = FakeAuthorizationServer::TokenAnswer::Issue;
        return signInThroughBrowser() && result->status == SignInResult::Status::Success;
    }
};

} // namespace

} // namespace test_google_loopback_sign_in

// These declarations sit outside the namespace and let the enums serve as QTest data columns read
// back by QFETCH.
Q_DECLARE_METATYPE(FakeAuthorizationServer::Decision)
Q_DECLARE_METATYPE(FakeAuthorizationServer::TokenAnswer)
Q_DECLARE_METATYPE(SignInResult::Status)
Q_DECLARE_METATYPE(SignInResult::Reason)

namespace test_google_loopback_sign_in {

// Each slot builds its own Flow, so no state carries between tests apart from the process
// environment.
class TestGoogleLoopbackSignIn : public QObject
{
    Q_OBJECT

private slots:
    void signsInWithStateAndPkce()
    {
        Flow flow;
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        // The page opened must be the fake server's authorization address once the query is
        // stripped, proving the override reached the sign-in.
        QCOMPARE(flow.authorizationUrl.adjusted(QUrl::RemoveQuery), flow.authority.authorizationUrl());
        QCOMPARE(flow.parameter("client_id"), QStringLiteral("client-1"));
        QCOMPARE(flow.parameter("code_challenge_method"), QStringLiteral("S256"));
        QVERIFY(flow.parameter("scope").contains(QStringLiteral("email")));
        // A state of at least 16 characters is what lets a redirect be matched to this flow; its
        // value is checked for change in a later test.
        QVERIFY(flow.parameter("state").size() >= 16);

        flow.openInBrowser();

        QTRY_VERIFY(flow.result);
        QCOMPARE(flow.result->status, SignInResult::Status::Success);
        QCOMPARE(flow.result->idToken, QString::fromLatin1(kIdToken));
        QCOMPARE(flow.result->email, QStringLiteral("g@example.com"));
        QCOMPARE(flow.result->displayName, QStringLiteral("Grace Hopper"));
        QCOMPARE(flow.authority.tokenRequests.size(), 1);
        const QUrlQuery& token = flow.authority.tokenRequests.front();
        // The fake server's code contains a slash, so comparing fully decoded shows the sign-in
        // sent it without double encoding.
        QCOMPARE(token.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("4/issued-code"));
        // 43 characters is the shortest code verifier PKCE allows.
        QVERIFY(token.queryItemValue(QStringLiteral("code_verifier")).size() >= 43);
        // The listener must already be closed when the result arrives, so a late redirect cannot
        // reach a finished flow.
        QCOMPARE(flow.listeningAtResult, std::optional<bool>(false));
        QTRY_VERIFY(flow.pageStatus);
        QCOMPARE(*flow.pageStatus, 200);
        // The page body is the failure message so a mismatch shows what the browser actually
        // received.
        QVERIFY2(flow.page.contains("You can close this window"), flow.page.constData());
        QVERIFY(!flow.page.contains("failed"));
    }

    // A callback the flow refuses still gets the small page, saying that sign-in failed, so the
    // browser shows no connection error.
    void theBrowserIsAnsweredOnARefusedCallback_data()
    {
        // Each row drives a redirect the flow must refuse: a wrong or missing state, a missing
        // code, or a denial.
        QTest::addColumn<FakeAuthorizationServer::Decision>("decision");
        QTest::newRow("another state") << FakeAuthorizationServer::Decision::GrantWithOtherState;
        QTest::newRow("no state") << FakeAuthorizationServer::Decision::GrantWithoutState;
        QTest::newRow("no code") << FakeAuthorizationServer::Decision::GrantWithoutCode;
        QTest::newRow("access denied") << FakeAuthorizationServer::Decision::Deny;
    }

    void theBrowserIsAnsweredOnARefusedCallback()
    {
        QFETCH(FakeAuthorizationServer::Decision, decision);
        Flow flow;
        flow.authority.decision = decision;
        // The flow is expected to finish here; the page is checked afterwards because the
        // browser's reply can arrive after the result.
        QVERIFY(flow.signInThroughBrowser());
        QTRY_VERIFY_WITH_TIMEOUT(flow.pageStatus, 5000);
        QCOMPARE(*flow.pageStatus, 200);
        QVERIFY2(flow.page.contains("Sign-in failed. You can close this window."), flow.page.constData());
        // A refused callback never reaches the token step.
        QVERIFY(flow.authority.tokenRequests.isEmpty());
    }

    // The token request goes out once and to the token endpoint alone: a close before the answer
    // and a redirect end the sign-in with its error, never send the code, the verifier and the
    // client secret a second time.
    void theTokenRequestGoesOutOnce_data()
    {
        QTest::addColumn<FakeAuthorizationServer::TokenAnswer>("answer");
        QTest::newRow("closed before the answer") << FakeAuthorizationServer::TokenAnswer::CloseBeforeAnswer;
        // 307 keeps the POST and its body; the 302 row checks the sign-in does not follow a
        // method-changing redirect either.
        QTest::newRow("307 elsewhere") << FakeAuthorizationServer::TokenAnswer::RedirectKeepingMethod;
        QTest::newRow("302 elsewhere") << FakeAuthorizationServer::TokenAnswer::RedirectAsGet;
    }

    void theTokenRequestGoesOutOnce()
    {
        QFETCH(FakeAuthorizationServer::TokenAnswer, answer);
        Flow flow;
        flow.authority.tokenAnswer = answer;
        QVERIFY(flow.signInThroughBrowser());
        // A request sent again after the close would arrive within this wait.
        QTest::qWait(200);
        QCOMPARE(flow.authority.tokenRequests.size(), 1);
        // Nothing may reach the redirect target, so the code and verifier never leave for another
        // address.
        QVERIFY(flow.authority.redirectedRequests().isEmpty());
        QCOMPARE(flow.result->status, SignInResult::Status::Failed);
        QVERIFY(!flow.result->errorMessage.isEmpty());
        QCOMPARE(flow.listeningAtResult, std::optional<bool>(false));
    }

    // A token endpoint that takes the request and never answers ends the sign-in with its error at
    // the token step's deadline, and the next press starts a flow of its own.
    void aSilentTokenEndpointEndsAtTheDeadline()
    {
        constexpr auto kDeadline = std::chrono::milliseconds(300);
        // Only the token deadline is shortened; the overall time limit stays at its default so the
        // deadline alone can end the flow.
        Flow flow(GoogleLoopbackSignIn::kTimeLimit, kDeadline);
        flow.authority.tokenAnswer = FakeAuthorizationServer::TokenAnswer::Silent;
        QVERIFY(flow.signInThroughBrowser());
        // At least 300 ms after the press shows the deadline, not some earlier failure, ended the
        // flow.
        QVERIFY(flow.resultAfterMs >= kDeadline.count());
        QCOMPARE(flow.result->status, SignInResult::Status::Failed);
        QVERIFY(!flow.result->errorMessage.isEmpty());
        QCOMPARE(flow.authority.tokenRequests.size(), 1);

        // The fake server now issues tokens; success shows the silent request left no flow
        // running.
        QVERIFY(flow.nextPressSignsIn());
    }

    // What went wrong reads in the user's language, and so does the browser's page.
    void aRedirectedTokenStepIsNamedInTheUsersLanguage()
    {
        // With the application language set to Arabic, the error message must match its Arabic
        // wording exactly.
        const RunningLocalizations arabic(QStringLiteral("ar"));
        Flow flow;
        flow.authority.tokenAnswer = FakeAuthorizationServer::TokenAnswer::RedirectKeepingMethod;
        QVERIFY(flow.signInThroughBrowser());
        QCOMPARE(flow.result->status, SignInResult::Status::Failed);
        QCOMPARE(flow.result->errorMessage, QStringLiteral("فشل طلب الرمز المميز"));
        QTRY_VERIFY(flow.pageStatus);
        // The callback itself was accepted before the token step failed, so the page carries the
        // received wording rather than the failure wording, with right-to-left direction.
        QVERIFY(flow.page.contains(QStringLiteral("تم استلام تسجيل الدخول. يمكنك إغلاق هذه النافذة.").toUtf8()));
        QVERIFY(flow.page.contains("dir=\"rtl\""));
    }

    // A redirect that does not answer this flow's request ends it at once, and the next press
    // starts a flow of its own.
    void aRedirectThatDoesNotMatchEndsTheFlow_data()
    {
        QTest::addColumn<FakeAuthorizationServer::Decision>("decision");
        QTest::newRow("another state") << FakeAuthorizationServer::Decision::GrantWithOtherState;
        QTest::newRow("no state") << FakeAuthorizationServer::Decision::GrantWithoutState;
    }

    void aRedirectThatDoesNotMatchEndsTheFlow()
    {
        QFETCH(FakeAuthorizationServer::Decision, decision);
        Flow flow;
        flow.authority.decision = decision;
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        // Kept to show the next flow draws a new state instead of reusing this one.
        const QString firstState = flow.parameter("state");

        flow.openInBrowser();

        // The refused redirect ends the flow at once, long before the default time limit.
        QTRY_VERIFY_WITH_TIMEOUT(flow.result, 5000);
        QCOMPARE(flow.result->status, SignInResult::Status::Failed);
        QVERIFY(!flow.result->errorMessage.isEmpty());
        QVERIFY(flow.authority.tokenRequests.isEmpty());
        QCOMPARE(flow.listeningAtResult, std::optional<bool>(false));

        flow.authority.decision = FakeAuthorizationServer::Decision::Grant;
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        // A fresh state per press means an answer meant for the first flow cannot complete the
        // second.
        QVERIFY(flow.parameter("state") != firstState);
        flow.openInBrowser();
        QTRY_VERIFY(flow.result);
        QCOMPARE(flow.result->status, SignInResult::Status::Success);
    }

    // A token step that fails ends the flow as soon as its answer is in, not at the time limit,
    // and the next press starts a flow of its own.
    void aFailedTokenStepEndsTheFlow_data()
    {
        QTest::addColumn<FakeAuthorizationServer::TokenAnswer>("answer");
        // Each row is a token answer that arrives but cannot yield a sign-in: a refused grant, a
        // server error, and a reply without an access token.
        QTest::newRow("invalid grant") << FakeAuthorizationServer::TokenAnswer::RefuseGrant;
        QTest::newRow("server error") << FakeAuthorizationServer::TokenAnswer::ServerError;
        QTest::newRow("no access token") << FakeAuthorizationServer::TokenAnswer::WithoutAccessToken;
    }

    void aFailedTokenStepEndsTheFlow()
    {
        QFETCH(FakeAuthorizationServer::TokenAnswer, answer);
        Flow flow;
        flow.authority.tokenAnswer = answer;
        QVERIFY(flow.signInThroughBrowser());
        QCOMPARE(flow.result->status, SignInResult::Status::Failed);
        QVERIFY(!flow.result->errorMessage.isEmpty());
        // One request only: a failed answer is not retried.
        QCOMPARE(flow.authority.tokenRequests.size(), 1);
        QCOMPARE(flow.listeningAtResult, std::optional<bool>(false));

        QVERIFY(flow.nextPressSignsIn());
    }

    // Each end names its reason, which the screen words in the user's language; only the words of
    // Google itself (or of the connection) come as text.
    void eachFailureNamesItsReason_data()
    {
        QTest::addColumn<FakeAuthorizationServer::Decision>("decision");
        QTest::addColumn<FakeAuthorizationServer::TokenAnswer>("answer");
        QTest::addColumn<SignInResult::Status>("status");
        QTest::addColumn<SignInResult::Reason>("reason");
        using Decision = FakeAuthorizationServer::Decision;
        using TokenAnswer = FakeAuthorizationServer::TokenAnswer;
        using Status = SignInResult::Status;
        using Reason = SignInResult::Reason;
        // A wrong and a missing state both map to AnswerOfAnotherSignIn, since neither can be tied
        // to this flow.
        QTest::newRow("another state") << Decision::GrantWithOtherState << TokenAnswer::Issue << Status::Failed
                                       << Reason::AnswerOfAnotherSignIn;
        QTest::newRow("no state") << Decision::GrantWithoutState << TokenAnswer::Issue << Status::Failed
                                  << Reason::AnswerOfAnotherSignIn;
        QTest::newRow("no code") << Decision::GrantWithoutCode << TokenAnswer::Issue << Status::Failed
                                 << Reason::NoAuthorizationCode;
        // A denial counts as a cancellation, yet its reason carries the provider's own words.
        QTest::newRow("denied") << Decision::Deny << TokenAnswer::Issue << Status::Cancelled << Reason::ProviderWords;
        QTest::newRow("no access token") << Decision::Grant << TokenAnswer::WithoutAccessToken << Status::Failed
                                         << Reason::NoAccessToken;
        QTest::newRow("grant refused") << Decision::Grant << TokenAnswer::RefuseGrant << Status::Failed
                                       << Reason::ProviderWords;
        // A connection closed before any answer also reports ProviderWords, the text coming from
        // the connection error.
        QTest::newRow("connection closed")
            << Decision::Grant << TokenAnswer::CloseBeforeAnswer << Status::Failed << Reason::ProviderWords;
    }

    void eachFailureNamesItsReason()
    {
        QFETCH(FakeAuthorizationServer::Decision, decision);
        QFETCH(FakeAuthorizationServer::TokenAnswer, answer);
        QFETCH(SignInResult::Status, status);
        QFETCH(SignInResult::Reason, reason);
        Flow flow;
        flow.authority.decision = decision;
        flow.authority.tokenAnswer = answer;
        QVERIFY(flow.signInThroughBrowser());
        QCOMPARE(flow.result->status, status);
        QCOMPARE(flow.result->reason, reason);
        // Every failure carries some text, even when the reason alone tells the screen what to
        // say.
        QVERIFY(!flow.result->errorMessage.isEmpty());
    }

    // The user may end a sign-in that waits, for the browser or for the token step: it answers at
    // once, lets go of its listener, and the next press starts a flow of its own.
    void aWaitingSignInCanBeCancelled_data()
    {
        QTest::addColumn<bool>("browserAnswers");
        QTest::newRow("waiting for the browser") << false;
        QTest::newRow("waiting for the token step") << true;
    }

    void aWaitingSignInCanBeCancelled()
    {
        QFETCH(bool, browserAnswers);
        Flow flow;
        // Linger keeps the authorization page from redirecting, so the flow waits for the browser;
        // Grant with a silent token endpoint leaves it waiting at the token step.
        flow.authority.decision =
            browserAnswers ? FakeAuthorizationServer::Decision::Grant : FakeAuthorizationServer::Decision::Linger;
        flow.authority.tokenAnswer = FakeAuthorizationServer::TokenAnswer::Silent;
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        flow.openInBrowser();
        // Waiting for the token request guarantees the flow has reached the token step; the other
        // row just gives the browser request time to land.
        if (browserAnswers)
            QTRY_COMPARE(flow.authority.tokenRequests.size(), 1);
        else
            QTest::qWait(100);
        // Neither kind of wait ends on its own within this time.
        QVERIFY(!flow.result);

        flow.signIn->cancel();

        // Checked with no wait, so cancel must deliver the answer synchronously.
        QVERIFY(flow.result);
        QCOMPARE(flow.result->status, SignInResult::Status::Cancelled);
        QCOMPARE(flow.result->reason, SignInResult::Reason::CancelledByUser);
        QCOMPARE(flow.listeningAtResult, std::optional<bool>(false));
        // A second cancel on a finished flow must not replace the recorded reason.
        flow.signIn->cancel();
        QCOMPARE(flow.result->reason, SignInResult::Reason::CancelledByUser);
        // Linger would otherwise keep the next press waiting forever.
        flow.authority.decision = FakeAuthorizationServer::Decision::Grant;
        QVERIFY(flow.nextPressSignsIn());
    }

    void aDeniedAuthorizationIsACancellation()
    {
        Flow flow;
        flow.authority.decision = FakeAuthorizationServer::Decision::Deny;
        QVERIFY(flow.signInThroughBrowser());
        QCOMPARE(flow.result->status, SignInResult::Status::Cancelled);
        // A denial ends the flow before any token request.
        QVERIFY(flow.authority.tokenRequests.isEmpty());
        QCOMPARE(flow.listeningAtResult, std::optional<bool>(false));
    }

    void anUnfinishedSignInEndsAtTheTimeLimit()
    {
        // The time limit is shortened to 400 ms while Linger keeps the browser from ever
        // completing the redirect.
        constexpr auto kTimeLimit = std::chrono::milliseconds(400);
        Flow flow(kTimeLimit);
        flow.authority.decision = FakeAuthorizationServer::Decision::Linger;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(flow.signInThroughBrowser());
        QVERIFY(elapsed.elapsed() >= kTimeLimit.count());
        QCOMPARE(flow.result->status, SignInResult::Status::Failed);
        QCOMPARE(flow.result->reason, SignInResult::Reason::TimedOut);
        QCOMPARE(flow.listeningAtResult, std::optional<bool>(false));

        // A new press gets an authorization URL, so the timed-out flow is no longer counted as
        // running.
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
    }

    void endpointsAreGooglesUnlessATestRunSetsOthers_data()
    {
        QTest::addColumn<bool>("testMode");
        QTest::addColumn<bool>("overridden");
        // Only the first row should use the overrides; the other two must fall back to the
        // built-in addresses.
        QTest::newRow("test run with addresses") << true << true;
        QTest::newRow("test run without addresses") << true << false;
        QTest::newRow("addresses outside a test run") << false << true;
    }

    void endpointsAreGooglesUnlessATestRunSetsOthers()
    {
        QFETCH(bool, testMode);
        QFETCH(bool, overridden);
        qputenv("QUILLBOX_TEST_MODE", testMode ? "true" : "false");
        if (overridden) {
            // Port 9 on loopback is never contacted; the addresses are only compared.
            qputenv("QUILLBOX_GOOGLE_AUTHORIZATION_URL", "http://127.0.0.1:9/auth");
            qputenv("QUILLBOX_GOOGLE_TOKEN_URL", "http://127.0.0.1:9/token");
        }
        const GoogleLoopbackSignIn::Endpoints endpoints = GoogleLoopbackSignIn::googleEndpoints();
        // The environment is restored before any comparison, because a failing QCOMPARE returns
        // from the test and would leave the overrides set for later tests.
        qputenv("QUILLBOX_TEST_MODE", "true");
        qunsetenv("QUILLBOX_GOOGLE_AUTHORIZATION_URL");
        qunsetenv("QUILLBOX_GOOGLE_TOKEN_URL");

        const bool used = testMode && overridden;
        QCOMPARE(endpoints.authorization, used ? QUrl(QStringLiteral("http://127.0.0.1:9/auth"))
                                               : QUrl(QString::fromUtf8(BuildSettings::kGoogleAuthorizationUrl)));
        QCOMPARE(endpoints.token, used ? QUrl(QStringLiteral("http://127.0.0.1:9/token"))
                                       : QUrl(QString::fromUtf8(BuildSettings::kGoogleTokenUrl)));
        // The built-in addresses themselves must be Google's public authorization and token
        // endpoints.
        QCOMPARE(QString::fromUtf8(BuildSettings::kGoogleAuthorizationUrl),
                 QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
        QCOMPARE(QString::fromUtf8(BuildSettings::kGoogleTokenUrl),
                 QStringLiteral("https://oauth2.googleapis.com/token"));
    }

    void listensOnLoopbackOnly()
    {
        Flow flow;
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        const QUrl redirect(flow.parameter("redirect_uri"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));

        // Every non-loopback IPv4 address of the machine is tried at the redirect port; a
        // connection on any of them would mean the listener is bound beyond loopback.
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            QTcpSocket socket;
            socket.connectToHost(address, static_cast<quint16>(redirect.port()));
            QVERIFY2(!socket.waitForConnected(1000), qPrintable(address.toString()));
        }
    }

    void runsOneFlowAtATime()
    {
        Flow flow;
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        std::optional<SignInResult> second;
        // A second request while the first waits is answered synchronously with AlreadyRunning and
        // leaves the first flow without a result.
        flow.signIn->signIn(AsyncReply<SignInResult>(nullptr, [&](const SignInResult& answer) { second = answer; }));
        QVERIFY(second);
        QCOMPARE(second->status, SignInResult::Status::Failed);
        QCOMPARE(second->reason, SignInResult::Reason::AlreadyRunning);
        QVERIFY(!flow.result);
    }

    void needsAClientId()
    {
        // An empty client id makes the sign-in unavailable; the three-argument constructor uses
        // the default endpoints and limits.
        GoogleLoopbackSignIn signIn(QString(), QString(), [](const QUrl&) {});
        QVERIFY(!signIn.isAvailable());
        std::optional<SignInResult> result;
        signIn.signIn(AsyncReply<SignInResult>(nullptr, [&](const SignInResult& answer) { result = answer; }));
        // Dereferenced with no wait, so this answer too must come synchronously.
        QCOMPARE(result->status, SignInResult::Status::NotAvailable);
        QCOMPARE(result->reason, SignInResult::Reason::NotConfigured);
    }
};

} // namespace test_google_loopback_sign_in

// The moc file included after this line supplies the meta-object code for the Q_OBJECT class
// defined in this source file.
QUILLBOX_TEST_MAIN(test_google_loopback_sign_in::TestGoogleLoopbackSignIn)
#include "test_google_loopback_sign_in.moc"
