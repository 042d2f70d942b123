#pragma once

#include "platform/sign_in.h"

#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>

class QOAuth2AuthorizationCodeFlow;

// Google sign-in on the desktop: the authorization code flow in the system browser, answered on a
// redirect listener bound to 127.0.0.1 only, with a fresh `state` that must come back unchanged
// and a PKCE (S256) verifier that only this process knows. One flow runs at a time, for at most
// the time limit. The identity token and the account's e-mail and name come from the token answer.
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
    static Endpoints googleEndpoints();

    // The client secret may be empty for client types that have none.
    GoogleLoopbackSignIn(QString clientId, QString clientSecret, OpenBrowser openBrowser,
                         Endpoints endpoints = googleEndpoints(), std::chrono::milliseconds timeLimit = kTimeLimit);
    ~GoogleLoopbackSignIn() override;

    bool isAvailable() const override;
    void signIn(AsyncReply<SignInResult> reply) override;
    // Nothing of a finished sign-in is kept, so there is no session to end.
    void signOut() override;

private:
    void finish(const SignInResult& result);

    QString m_clientId;
    QString m_clientSecret;
    OpenBrowser m_openBrowser;
    Endpoints m_endpoints;
    std::chrono::milliseconds m_timeLimit;
    QPointer<QOAuth2AuthorizationCodeFlow> m_flow;
    AsyncReply<SignInResult> m_reply;
};
