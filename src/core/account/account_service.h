#pragma once

#include "core/account/account.h"
#include "core/account/base_response.h"
#include "core/account/login_platform.h"
#include "core/account/user_info_po.h"
#include "core/account/user_login_result.h"
#include "platform/async_reply.h"

#include <QString>
#include <chrono>
#include <optional>

// The client of the user server. Every operation sends at most one request, never throws and
// always answers once through its reply: with the server's envelope, with status 400 when the
// input is refused before anything is sent, or with status 500 and the operation's failure text in
// the user's language when the request or the reading of its answer failed. The HTTP status of an answer is not
// looked at: the envelope's own status decides. Passwords, codes and session keys are never logged.
class AccountService
{
public:
    template <typename T> using Reply = AsyncReply<BaseResponse<T>>;
    using ProviderReply = AsyncReply<std::optional<BaseResponse<Account>>>;

    // Every request is given up after this long, which ends in the operation's 500 answer.
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

    static void login(const QString& email, const std::optional<QString>& password,
                      const std::optional<QString>& verifyCode, Reply<UserLoginResult> reply);
    static void sendRegisterVerifyCode(const QString& email, Reply<bool> reply);
    // The server's `register`, a reserved word in C++.
    static void registerUser(const QString& email, const QString& password, const QString& confirmation,
                             const QString& verifyCode, Reply<bool> reply);
    static void sendVerifyCode(const QString& email, Reply<bool> reply);
    static void getUserInfo(const QString& sessionKey, Reply<UserInfoPO> reply);
    // Sends the session key, when there is one, so that the server can end the session.
    static void logout(const QString& sessionKey, Reply<bool> reply);

    // The provider login (Google, Apple). Unlike the operations above it answers nothing when the
    // HTTP status is not 200 or the answer cannot be read; every such case is logged.
    static void validateWithServer(const QString& idToken, const QString& code, LoginPlatform platform,
                                   ProviderReply reply);

    // At a lock: every login and registration whose password has not gone out yet ends there, its
    // request wiped, and answers with status 500 and no message, for its caller to say in its own
    // words that it did not go through. One already sent waits for its answer.
    static void withdrawUnsentPasswords();

    static void setTimeout(std::chrono::milliseconds timeout);
};
