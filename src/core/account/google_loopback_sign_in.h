#pragma once

#include "core/account/account_service.h"
#include "platform/sign_in.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>

class HttpExchange;
class LoopbackRedirectListener;
class QTimer;
class QUrlQuery;

// Google sign-in on the desktop: the authorization code flow in the system browser, answered on a
// redirect listener bound to 127.0.0.1 only, with a fresh `state` that must come back unchanged
// and a PKCE (S256) verifier that only this process knows. One flow runs at a time; the browser
// part for at most the time limit (or until it is cancelled), the token step for at most the deadline of the account
// client's requests. The token request goes out once, through the app's own HTTP client, and is never sent on
// elsewhere. The identity token and the account's e-mail and name come from the token answer.
class GoogleLoopbackSignIn : public SignIn
{
public:
    struct Endpoints
    {
        QUrl authorization;
        QUrl token;
    };
    using OpenBrowser = std::function<void(const QUrl& url)>;

    static constexpr std::chrono::milliseconds kTimeLimit{180000};
    static constexpr std::chrono::milliseconds kTokenDeadline = AccountService::kDefaultTimeout;
    static Endpoints googleEndpoints();

    // The client secret may be empty for client types that have none.
    GoogleLoopbackSignIn(QString clientId, QString clientSecret, OpenBrowser openBrowser,
                         Endpoints endpoints = googleEndpoints(), std::chrono::milliseconds timeLimit = kTimeLimit,
                         std::chrono::milliseconds tokenDeadline = kTokenDeadline);
    ~GoogleLoopbackSignIn() override;

    bool isAvailable() const override;
    void signIn(AsyncReply<SignInResult> reply) override;
    // Nothing of a finished sign-in is kept, so there is no session to end.
    void signOut() override;
    void cancel() override;

private:
    QString judgeReturn(const QUrlQuery& query);
    void requestToken(const QString& code);
    void tokenAnswered(const HttpExchange& exchange);
    void finish(const SignInResult& result);

    QString m_clientId;
    QString m_clientSecret;
    OpenBrowser m_openBrowser;
    Endpoints m_endpoints;
    std::chrono::milliseconds m_timeLimit;
    std::chrono::milliseconds m_tokenDeadline;
    // What a running sign-in holds (its listener, its time limit, its token request) lives below it.
    QPointer<QObject> m_flow;
    LoopbackRedirectListener* m_listener = nullptr;
    QTimer* m_browserTimeLimit = nullptr;
    bool m_awaitingBrowser = false;
    QString m_state;
    QUrl m_redirectUrl;
    QByteArray m_verifier;
    AsyncReply<SignInResult> m_reply;
};
