#pragma once

#include "platform/sign_in.h"

// Sign in with Apple does not exist on Linux: the facility says so and every request answers
// "not available".
class UnavailableAppleSignIn : public SignIn
{
public:
    bool isAvailable() const override { return false; }
    void signIn(AsyncReply<SignInResult> reply) override;
    void signOut() override {}
    // Nothing ever waits.
    void cancel() override {}
};
