#pragma once

#include "platform/async_reply.h"

#include <QString>

struct SignInResult
{
    enum class Status { Success, Cancelled, NotAvailable, Failed };

    Status status = Status::Failed;
    QString idToken;
    QString accessToken;
    // The provider's one-time authorization code, where the server exchanges it itself (Apple).
    QString authorizationCode;
    QString email;
    // The user's full name as the provider gives it; empty when it gives none.
    QString displayName;
    QString errorMessage;
};

// A third-party identity provider (Google, Apple).
class SignIn
{
public:
    virtual ~SignIn() = default;

    virtual bool isAvailable() const = 0;
    virtual void signIn(AsyncReply<SignInResult> reply) = 0;
    virtual void signOut() = 0;
};
