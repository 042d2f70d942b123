/*
 * Drives GoogleLoopbackSignIn through whole sign-ins, with the test acting as the browser and a
 * UserServer answering as the token endpoint. Each test builds a Flow, starts the sign-in and
 * waits until the launcher callback has captured the authorization URL. It then reads that URL's
 * query or follows its redirect_uri. The checks cover state and PKCE, a redirect with the wrong
 * state, a listener reachable on loopback only, refusal of a second concurrent flow, and the
 * answer when no client id is set.
 */
#include "platform/linux/google_loopback_sign_in.h"
#include "user_server.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace {

// An identity token whose payload names the account; its signature is not looked at here.
const QByteArray kIdToken = "header." +
                            QByteArray(R"({"email":"g@example.com","name":"Grace Hopper"})")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                            ".signature";

// A sign-in against a token endpoint on loopback, with the browser played by the test.
struct Flow
{
    // Declared before signIn, so it is already built when signIn's initializer asks for its base
    // URL.
    UserServer tokenServer;
    QUrl authorizationUrl;
    std::optional<SignInResult> result;
    QNetworkAccessManager browser;
    // The launcher only records the authorization URL and never opens it, so each test must drive
    // the redirect itself.
    GoogleLoopbackSignIn signIn{QStringLiteral("client-1"),
                                QString(),
                                [this](const QUrl& url) { authorizationUrl = url; },
                                {QUrl(QStringLiteral("https://accounts.example.com/auth")),
                                 QUrl(tokenServer.baseUrl() + QStringLiteral("/token"))},
                                std::chrono::milliseconds(1500)};

    QString parameter(const char* name) const
    {
        // FullyDecoded returns values such as redirect_uri as plain text, ready to be parsed as a
        // URL again.
        return QUrlQuery(authorizationUrl).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    }

    void start()
    {
        // The reply only stores the answer in result, which the tests poll with QTRY_VERIFY.
        signIn.signIn(AsyncReply<SignInResult>(nullptr, [this](const SignInResult& answer) { result = answer; }));
    }

    // What the browser does once the user agreed: it follows the redirect with the code.
    void redirect(const QString& state)
    {
        QUrl url(parameter("redirect_uri"));
        QUrlQuery query;
        // The code is passed already percent-encoded; the first test expects the token endpoint to
        // receive it as 4/code-1.
        query.addQueryItem(QStringLiteral("code"), QStringLiteral("4%2Fcode-1"));
        query.addQueryItem(QStringLiteral("state"), state);
        url.setQuery(query);
        QNetworkReply* reply = browser.get(QNetworkRequest(url));
        // The reply is freed once it finishes; its content is never read.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
};

} // namespace

class TestGoogleLoopbackSignIn : public QObject
{
    Q_OBJECT

private slots:
    void signsInWithStateAndPkce()
    {
        Flow flow;
        flow.tokenServer.answer(R"({"access_token":"at","token_type":"Bearer","expires_in":3600,"id_token":")" +
                                kIdToken + R"("})");
        flow.start();
        // QTRY_VERIFY keeps the event loop running, so the sign-in can open its listener and call
        // the launcher.
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        QCOMPARE(flow.parameter("client_id"), QStringLiteral("client-1"));
        QCOMPARE(flow.parameter("code_challenge_method"), QStringLiteral("S256"));
        QVERIFY(flow.parameter("scope").contains(QStringLiteral("email")));
        QVERIFY(flow.parameter("state").size() >= 16);

        flow.redirect(flow.parameter("state"));

        QTRY_VERIFY(flow.result);
        QCOMPARE(flow.result->status, SignInResult::Status::Success);
        QCOMPARE(flow.result->idToken, QString::fromLatin1(kIdToken));
        QCOMPARE(flow.result->email, QStringLiteral("g@example.com"));
        QCOMPARE(flow.result->displayName, QStringLiteral("Grace Hopper"));
        QCOMPARE(flow.tokenServer.requests.size(), 1);
        const QUrlQuery token(QString::fromLatin1(flow.tokenServer.requests.front().body));
        QCOMPARE(token.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("4/code-1"));
        const QByteArray verifier = token.queryItemValue(QStringLiteral("code_verifier")).toLatin1();
        // 43 characters is the shortest code verifier PKCE allows.
        QVERIFY(verifier.size() >= 43);
        // With method S256, the challenge must equal the unpadded base64url SHA-256 of the
        // verifier that the token request carried.
        QCOMPARE(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
                 flow.parameter("code_challenge").toLatin1());
    }

    void refusesARedirectWithAnotherState()
    {
        Flow flow;
        flow.tokenServer.answer(R"({"access_token":"at","token_type":"Bearer"})");
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());

        flow.redirect(QStringLiteral("forged"));

        // Waits well beyond the flow's 1500 ms limit, so the Cancelled answer has time to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(flow.result, 5000);
        QCOMPARE(flow.result->status, SignInResult::Status::Cancelled);
        // A mismatched state must end the flow before any code is exchanged.
        QVERIFY(flow.tokenServer.requests.isEmpty());
    }

    void listensOnLoopbackOnly()
    {
        Flow flow;
        flow.start();
        QTRY_VERIFY(flow.authorizationUrl.isValid());
        const QUrl redirect(flow.parameter("redirect_uri"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));

        // Each non-loopback IPv4 address of the machine must refuse the redirect port within a
        // second; IPv6 addresses are skipped.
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
        flow.signIn.signIn(AsyncReply<SignInResult>(nullptr, [&](const SignInResult& answer) { second = answer; }));
        // Checked without waiting: the second request is answered at once, while the first flow
        // stays open and unanswered.
        QVERIFY(second);
        QCOMPARE(second->status, SignInResult::Status::Failed);
        QVERIFY(!flow.result);
    }

    void needsAClientId()
    {
        GoogleLoopbackSignIn signIn(QString(), QString(), [](const QUrl&) {});
        QVERIFY(!signIn.isAvailable());
        std::optional<SignInResult> result;
        signIn.signIn(AsyncReply<SignInResult>(nullptr, [&](const SignInResult& answer) { result = answer; }));
        QCOMPARE(result->status, SignInResult::Status::NotAvailable);
    }
};

QTEST_MAIN(TestGoogleLoopbackSignIn)
#include "test_google_loopback_sign_in.moc"
