#include "core/config/app_config.h"

#include "build_settings.h"
#include "core/crypto/secure_bytes.h"
#include "core/logging/log_categories.h"
#include "core/text/text_trim.h"

namespace {

const QString kServerUrlArgument = QStringLiteral("--server-url=");

struct Values
{
    bool initialized = false;
    QString serverBaseUrl;
    QString googleClientId;
    QString feature;
    SecretBuffer appSecret;
    std::optional<QString> sentryDsn;
};

Values& values()
{
    static Values stored;
    return stored;
}

void ensureInitialized()
{
    if (!values().initialized)
        AppConfig::initialize();
}

QString variable(const QProcessEnvironment& environment, const QString& name, const QString& fallback)
{
    return environment.contains(name) ? environment.value(name) : fallback;
}

// Credentials can ride in a URL's user-info part ("https://user:password@host"); the log keeps the
// rest of the address.
QString withoutUserInfo(const QString& url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar delimiter : {QChar(u'/'), QChar(u'?'), QChar(u'#')}) {
        const qsizetype found = url.indexOf(delimiter, authorityStart);
        if (found >= 0 && found < authorityEnd)
            authorityEnd = found;
    }
    if (authorityEnd <= authorityStart)
        return url;
    const qsizetype userInfoEnd = url.lastIndexOf(u'@', authorityEnd - 1);
    if (userInfoEnd < authorityStart)
        return url;
    return url.left(authorityStart) + url.mid(userInfoEnd + 1);
}

void logValues(const Values& current)
{
    qCDebug(lcConfig).noquote() << QStringLiteral("[AppConfig] SERVER_BASE_URL: ") +
                                       withoutUserInfo(current.serverBaseUrl);
    qCDebug(lcConfig).noquote() << QStringLiteral("[AppConfig] PLATFORM: LINUX");
    qCDebug(lcConfig).noquote() << QStringLiteral("[AppConfig] GOOGLE_CLIENT_ID: ") + current.googleClientId;
    qCDebug(lcConfig).noquote() << QStringLiteral("[AppConfig] FEATURE: ") + current.feature;
    qCDebug(lcConfig).noquote() << QStringLiteral("[AppConfig] APP_SECRET: ***");
    qCDebug(lcConfig).noquote() << QStringLiteral("[AppConfig] SENTRY_DSN: ") +
                                       (current.sentryDsn ? QStringLiteral("set") : QStringLiteral("unset"));
}

} // namespace

void AppConfig::initialize(const QStringList& args)
{
    initialize(args, QProcessEnvironment::systemEnvironment());
}

void AppConfig::initialize(const QStringList& args, const QProcessEnvironment& environment)
{
    Values& current = values();
    current.initialized = true;

    setSentryDsn(variable(environment, QStringLiteral("SENTRY_DSN"), QString::fromUtf8(BuildSettings::kSentryDsn)));

    std::optional<QString> serverFromArguments;
    for (const QString& argument : args) {
        if (argument.startsWith(kServerUrlArgument)) {
            serverFromArguments = argument.mid(kServerUrlArgument.size());
            break;
        }
    }
    current.serverBaseUrl = serverFromArguments.value_or(
        variable(environment, QStringLiteral("SERVER_BASE_URL"), QString::fromUtf8(BuildSettings::kServerBaseUrl)));
    current.googleClientId =
        variable(environment, QStringLiteral("GOOGLE_CLIENT_ID"), QString::fromUtf8(BuildSettings::kGoogleClientId));
    current.feature = variable(environment, QStringLiteral("FEATURE"), QStringLiteral("single"));
    current.appSecret = SecureBytes::fromUtf8(
        variable(environment, QStringLiteral("APP_SECRET"), QString::fromUtf8(BuildSettings::kAppSecret)));

    logValues(current);
}

QString AppConfig::serverBaseUrl()
{
    ensureInitialized();
    return values().serverBaseUrl;
}

QString AppConfig::googleClientId()
{
    ensureInitialized();
    return values().googleClientId;
}

QString AppConfig::feature()
{
    ensureInitialized();
    return values().feature;
}

SecretBuffer AppConfig::appSecret()
{
    ensureInitialized();
    return SecretBuffer(values().appSecret.view());
}

std::optional<QString> AppConfig::sentryDsn()
{
    return values().sentryDsn;
}

void AppConfig::setSentryDsn(const QString& dsn)
{
    const QString trimmed = TextTrim::trimmed(dsn).toString();
    values().sentryDsn = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
