#pragma once

#include "core/crypto/secret_buffer.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// The process-wide configuration, read once at start-up from the program arguments and the
// environment and fixed afterwards. Defaults come from the build settings; the app secret has
// none, so an unset APP_SECRET leaves it empty, which means "not configured".
class AppConfig
{
public:
    // The first argument beginning with "--server-url=" wins over SERVER_BASE_URL. A variable that
    // is set but empty gives the empty text; only the DSN treats blank as unset.
    static void initialize(const QStringList& args = {});
    static void initialize(const QStringList& args, const QProcessEnvironment& environment);

    // Each of these initializes from the environment first when nothing has done so yet.
    static QString serverBaseUrl();
    static QString googleClientId();
    // "single" is the edition without a user account; any other text is the account edition.
    static QString feature();
    // The app secret's UTF-8 bytes, in a buffer of the caller's own. Never show or log it.
    static SecretBuffer appSecret();

    static std::optional<QString> sentryDsn();
    // Trimmed; a blank text leaves the DSN unset.
    static void setSentryDsn(const QString& dsn);
};
