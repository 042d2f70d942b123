#pragma once

#include "platform/async_reply.h"

#include <QString>

struct SignInResult
{
    enum class Status { Success, Cancelled, NotAvailable, Failed };
    // Why a sign-in ended without an account, for the screen to word in the user's language.
    enum class Reason {
        // The provider's own words, or the connection's, are in `errorMessage`.
        ProviderWords,
        CancelledByUser,
        TimedOut,
        AnswerOfAnotherSignIn,
        NoAuthorizationCode,
        NoAccessToken,
        AlreadyRunning,
        NotConfigured,
        ListenerUnavailable,
    };

    Status status = Status::Failed;
    Reason reason = Reason::ProviderWords;
    QString idToken;
    QString accessToken;
    // The provider's one-time authorization code, where the server exchanges it itself (Apple).
    QString authorizationCode;
    QString email;
    // The user's full name as the provider gives it; empty when it gives none.
    QString displayName;
    // What went wrong, for the log; the user reads it only under `Reason::ProviderWords`.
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
    // Ends the sign-in that waits, if one does: it answers Cancelled, by the user.
    virtual void cancel() = 0;
};
