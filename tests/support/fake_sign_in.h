#pragma once

#include "platform/sign_in.h"

#include <utility>

// A sign-in provider whose answer the test gives: at once when `result` is set, else later
// through answer(). It counts the requests and sign-outs.
class FakeSignIn : public SignIn
{
public:
    bool available = true;
    std::optional<SignInResult> result;
    int signIns = 0;
    int signOuts = 0;
    int cancels = 0;

    bool isAvailable() const override { return available; }

    void signIn(AsyncReply<SignInResult> reply) override
    {
        ++signIns;
        if (result)
            reply(*result);
        else
            m_pending = std::move(reply);
    }

    void signOut() override { ++signOuts; }

    void cancel() override
    {
        ++cancels;
        SignInResult cancelled;
        cancelled.status = SignInResult::Status::Cancelled;
        cancelled.reason = SignInResult::Reason::CancelledByUser;
        std::exchange(m_pending, {})(cancelled);
    }

    void answer(const SignInResult& answer) { std::exchange(m_pending, {})(answer); }

private:
    AsyncReply<SignInResult> m_pending;
};
