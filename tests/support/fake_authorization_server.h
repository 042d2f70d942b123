#pragma once

#include "user_server.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>

// An OAuth authorization server on loopback that plays Google's two endpoints: /auth sends the
// browser back to the redirect address the way `decision` says, and /token issues an identity
// token only for the code it issued and a verifier whose S256 digest is the challenge it was shown.
// A token request it sends elsewhere arrives at a second server of its own, which issues tokens too.
class FakeAuthorizationServer
{
public:
    enum class Decision {
        Grant,
        // Sends the browser back with a code, but with a state other than the one it was given.
        GrantWithOtherState,
        GrantWithoutState,
        // Sends the browser back with the state it was given and no code.
        GrantWithoutCode,
        Deny,
        // Keeps the user on its page: the browser is never sent back.
        Linger,
    };

    // How /token answers a code it issued to a proven verifier.
    enum class TokenAnswer {
        Issue,
        RefuseGrant,
        ServerError,
        WithoutAccessToken,
        // Closes the connection once the request is read, without a word.
        CloseBeforeAnswer,
        // Sends the request on to the other server: a 307 keeps the method and the form, a 302 does not.
        RedirectKeepingMethod,
        RedirectAsGet,
        // Reads the request and never answers, with the connection left open.
        Silent,
    };

    Decision decision = Decision::Grant;
    TokenAnswer tokenAnswer = TokenAnswer::Issue;
    QByteArray idToken;
    // The query of every authorization request and the form of every token request.
    QList<QUrlQuery> authorizations;
    QList<QUrlQuery> tokenRequests;

    FakeAuthorizationServer()
    {
        m_server.respond = [this](const UserServer::Request& request) {
            return request.path.startsWith("/auth?") ? authorize(request) : token(request);
        };
        m_elsewhere.respond = [this](const UserServer::Request&) { return tokens(); };
    }

    // Every request that reached the address the redirects name.
    const QList<UserServer::Request>& redirectedRequests() const { return m_elsewhere.requests; }

    QUrl authorizationUrl() const { return QUrl(m_server.baseUrl() + QStringLiteral("/auth")); }
    QUrl tokenUrl() const { return QUrl(m_server.baseUrl() + QStringLiteral("/token")); }

private:
    UserServer::Answer authorize(const UserServer::Request& request)
    {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.path)));
        authorizations.append(query);
        if (decision == Decision::Linger)
            return {200, "<p>Choose an account</p>"};
        QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery back;
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        if (decision == Decision::Deny) {
            back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        } else if (decision != Decision::GrantWithoutCode) {
            // Percent-encoded, as Google sends it.
            back.addQueryItem(QStringLiteral("code"), QStringLiteral("4%2Fissued-code"));
        }
        if (decision == Decision::GrantWithOtherState)
            back.addQueryItem(QStringLiteral("state"), QStringLiteral("forged-state"));
        else if (decision != Decision::GrantWithoutState)
            back.addQueryItem(QStringLiteral("state"), state);
        redirect.setQuery(back);
        return {302, {}, UserServer::Delivery::Whole, "Location: " + redirect.toEncoded() + "\r\n"};
    }

    UserServer::Answer token(const UserServer::Request& request)
    {
        const QUrlQuery form(QString::fromLatin1(request.body));
        tokenRequests.append(form);
        const QByteArray verifier = form.queryItemValue(QStringLiteral("code_verifier")).toLatin1();
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const bool issued =
            form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded) == QLatin1String("4/issued-code");
        const bool proven =
            !authorizations.isEmpty() &&
            authorizations.back().queryItemValue(QStringLiteral("code_challenge")).toLatin1() == challenge;
        switch (tokenAnswer) {
        case TokenAnswer::CloseBeforeAnswer:
            return {200, {}, UserServer::Delivery::Unanswered};
        case TokenAnswer::Silent:
            return {200, {}, UserServer::Delivery::Silent};
        case TokenAnswer::RedirectKeepingMethod:
        case TokenAnswer::RedirectAsGet:
            return {tokenAnswer == TokenAnswer::RedirectKeepingMethod ? 307 : 302,
                    {},
                    UserServer::Delivery::Whole,
                    "Location: " + m_elsewhere.baseUrl().toLatin1() + "/token\r\n"};
        default:
            break;
        }
        if (!issued || !proven || tokenAnswer == TokenAnswer::RefuseGrant)
            return {400, R"({"error":"invalid_grant"})"};
        if (tokenAnswer == TokenAnswer::ServerError)
            return {500, R"({"error":"internal"})"};
        if (tokenAnswer == TokenAnswer::WithoutAccessToken)
            return {200, R"({"token_type":"Bearer","expires_in":3600,"id_token":")" + idToken + R"("})"};
        return tokens();
    }

    UserServer::Answer tokens() const
    {
        return {200,
                R"({"access_token":"at","token_type":"Bearer","expires_in":3600,"id_token":")" + idToken + R"("})"};
    }

    UserServer m_server;
    UserServer m_elsewhere;
};
