#pragma once

#include <QString>

// The sign-in provider of a provider login.
enum class LoginPlatform { google, apple };

// The provider's name on the wire: "GOOGLE" or "APPLE".
inline QString wireName(LoginPlatform platform)
{
    return platform == LoginPlatform::google ? QStringLiteral("GOOGLE") : QStringLiteral("APPLE");
}
