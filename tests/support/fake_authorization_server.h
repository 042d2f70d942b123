#pragma once

#include "user_server.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>

// An OAuth authorization server on loopback that plays Google's two endpoints: /auth sends the
// browser back to the redirect address the way `decision` says, and /token issues an identity
// token only for the code it issued and a verifier whose S256 digest is the challenge it was shown.
class FakeAuthorizationServer
{
public:
    enum class Decision {
        Grant,
        // Sends the browser back with a code, but with a state other than the one it was given.
        GrantWithOtherState,
        GrantWithoutState,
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
    }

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
        } else {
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
        if (!issued || !proven || tokenAnswer == TokenAnswer::RefuseGrant)
            return {400, R"({"error":"invalid_grant"})"};
        if (tokenAnswer == TokenAnswer::ServerError)
            return {500, R"({"error":"internal"})"};
        if (tokenAnswer == TokenAnswer::WithoutAccessToken)
            return {200, R"({"token_type":"Bearer","expires_in":3600,"id_token":")" + idToken + R"("})"};
        return {200,
                R"({"access_token":"at","token_type":"Bearer","expires_in":3600,"id_token":")" + idToken + R"("})"};
    }

    UserServer m_server;
};
