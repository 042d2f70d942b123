/*
 * Answers each sign-in request at once, before signIn returns, with a NotAvailable status and a
 * message.
 */
#include "platform/linux/unavailable_apple_sign_in.h"

void UnavailableAppleSignIn::signIn(AsyncReply<SignInResult> reply)
{
    SignInResult result;
    result.status = SignInResult::Status::NotAvailable;
    result.errorMessage = QStringLiteral("Sign in with Apple is not available on Linux");
    reply(result);
}
