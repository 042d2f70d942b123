#pragma once

#include "async_reply.h"

#include <QString>

struct SignInResult
{
    enum class Status { Success, Cancelled, NotAvailable, Failed };

    Status status = Status::Failed;
    QString idToken;
    QString accessToken;
    QString email;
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
