#include "core/update/app_update_service.h"

#include "build_settings.h"
#include "core/logging/log_categories.h"
#include "core/net/http_exchange.h"
#include "core/text/bounded_json.h"
#include "core/text/text_trim.h"
#include "platform/package_info.h"
#include "platform/platform.h"

#include <QTimer>
#include <algorithm>
#include <exception>

namespace {

using Json = nlohmann::ordered_json;

// The schema is a few hundred bytes; a host that answers with a page of HTML must not flood the log.
constexpr qsizetype kLoggedBodyLimit = 2048;
// A version is a few characters; a schema that names a longer one must not flood the log either.
constexpr qsizetype kLoggedVersionLimit = 64;

QString trimmedText(const QString& text)
{
    return TextTrim::trimmed(text).toString();
}

// A member's text, trimmed; a member that is missing or not a text reads as empty. Writing out a
// value of another type would recurse once per level of nesting.
QString memberText(const Json& object, const char* name)
{
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return {};
    return trimmedText(QString::fromStdString(found->get_ref<const std::string&>()));
}

QString loggedVersion(const QString& version)
{
    if (version.size() <= kLoggedVersionLimit)
        return version;
    return version.left(kLoggedVersionLimit) + QStringLiteral("…");
}

// The dotted numbers of a version, as decimal digits without leading zeros ("" is 0), so that
// numbers of any length compare correctly.
QStringList numericParts(const QString& version)
{
    QString core = version.section(QLatin1Char('+'), 0, 0);
    core = core.section(QLatin1Char('-'), 0, 0);
    core = trimmedText(core);
    if (core.isEmpty())
        return {};
    QStringList parts = core.split(QLatin1Char('.'));
    for (QString& part : parts) {
        const bool isNumber =
            !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!isNumber) {
            part.clear();
            continue;
        }
        qsizetype zeros = 0;
        while (zeros < part.size() && part.at(zeros) == u'0')
            ++zeros;
        part.remove(0, zeros);
    }
    return parts;
}

int compareDigits(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

QString loggedBody(const QByteArray& body)
{
    if (body.size() <= kLoggedBodyLimit)
        return QString::fromUtf8(body);
    return QString::fromUtf8(body.left(kLoggedBodyLimit)) + QStringLiteral("…");
}

} // namespace

AppUpdateService::AppUpdateService(QObject* parent)
    : QObject(parent), m_schemaUrl(QUrl(QString::fromUtf8(BuildSettings::kUpdateSchemaUrl)))
{
}

AppUpdateService::~AppUpdateService()
{
    // Nobody may hear an answer from a service being destroyed.
    delete m_exchange;
}

void AppUpdateService::setSchemaUrl(const QUrl& url)
{
    m_schemaUrl = url;
}

void AppUpdateService::setDeadline(std::chrono::milliseconds deadline)
{
    m_deadline = deadline;
}

void AppUpdateService::check()
{
    if (m_exchange)
        return;
    // The UI test runner drives the app without a network and must never meet the update dialog.
    if (qEnvironmentVariable("QUILLBOX_TEST_MODE") == QLatin1String("true")) {
        QTimer::singleShot(0, this, [this] { emit checked(std::nullopt); });
        return;
    }

    // The deadline counts for the whole exchange: a host that trickles bytes does not outlast it.
    HttpExchange::Request request{
        "GET", m_schemaUrl, {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}}, {}};
    m_exchange = new HttpExchange(std::move(request), {m_deadline, kMaxSchemaBytes}, this);
    connect(m_exchange, &HttpExchange::finished, this, &AppUpdateService::onExchangeFinished);
    m_exchange->start();
}

void AppUpdateService::onExchangeFinished()
{
    HttpExchange* exchange = std::exchange(m_exchange, nullptr);
    exchange->deleteLater();

    std::optional<AppUpdateOffer> offer;
    try {
        offer = offerFrom(*exchange);
    } catch (const std::exception&) {
        // A platform failure while reading the running version is a failed check like any other.
    }
    emit checked(offer);
}

std::optional<AppUpdateOffer> AppUpdateService::offerFrom(const HttpExchange& exchange)
{
    const QString status = QString::number(exchange.status());
    if (exchange.failure() == HttpExchange::Failure::TooLarge) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Update schema status %1, body larger than %2 bytes")
                                           .arg(status, QString::number(kMaxSchemaBytes));
        return std::nullopt;
    }
    // No whole answer (no network, refused, cut off, the deadline): nothing to log.
    if (exchange.failure() != HttpExchange::Failure::None)
        return std::nullopt;

    const QByteArray& body = exchange.body();
    qCDebug(lcUpdate).noquote() << QStringLiteral("Update schema status %1, body: %2").arg(status, loggedBody(body));
    if (exchange.status() != 200)
        return std::nullopt;

    const Json schema = BoundedJson::parse(body);
    if (schema.is_discarded())
        return std::nullopt;
    const QString version = trimmedText(Platform::packageInfo().version());
    if (version.isEmpty())
        return std::nullopt;
    const QString platform = currentPlatformName();
    qCDebug(lcUpdate).noquote() << QStringLiteral("App version %1, platform %2").arg(version, platform);

    std::optional<AppUpdateOffer> offer = offerFor(version, platform, schema);
    if (offer)
        qCDebug(lcUpdate).noquote()
            << QStringLiteral("Update required: %1 %2").arg(loggedVersion(offer->version), offer->url);
    return offer;
}

std::optional<AppUpdateOffer> AppUpdateService::offerFor(const QString& runningVersion, const QString& platformName,
                                                         const nlohmann::ordered_json& schema)
{
    if (!schema.is_object())
        return std::nullopt;
    const QString rootVersion = memberText(schema, "version");
    const auto platforms = schema.find("platforms");
    if (platforms == schema.end() || !platforms->is_array())
        return std::nullopt;

    const auto entry = std::find_if(platforms->begin(), platforms->end(), [&](const Json& candidate) {
        return candidate.is_object() && memberText(candidate, "name").toLower() == platformName;
    });
    if (entry == platforms->end()) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Platform %1 is not in the schema").arg(platformName);
        return std::nullopt;
    }

    const QString url = memberText(*entry, "url");
    if (url.isEmpty()) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Platform %1 has an empty download url").arg(platformName);
        return std::nullopt;
    }
    if (!downloadUrl(url)) {
        qCDebug(lcUpdate).noquote()
            << QStringLiteral("Platform %1 has a download url that is not http or https: %2").arg(platformName, url);
        return std::nullopt;
    }
    QString version = memberText(*entry, "version");
    if (version.isEmpty())
        version = rootVersion;
    if (version.isEmpty()) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Schema version is empty for platform %1").arg(platformName);
        return std::nullopt;
    }

    if (!isVersionLower(runningVersion, version)) {
        qCDebug(lcUpdate).noquote()
            << QStringLiteral("App version %1 is not lower than schema %2").arg(runningVersion, loggedVersion(version));
        return std::nullopt;
    }
    qCDebug(lcUpdate).noquote()
        << QStringLiteral("Matched platform %1 -> %2 %3").arg(platformName, loggedVersion(version), url);
    return AppUpdateOffer{version, url};
}

bool AppUpdateService::isVersionLower(const QString& running, const QString& offered)
{
    const QStringList a = numericParts(running);
    const QStringList b = numericParts(offered);
    const qsizetype length = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const int order = compareDigits(a.value(i), b.value(i));
        if (order != 0)
            return order < 0;
    }
    return false;
}

QString AppUpdateService::currentPlatformName()
{
    return QString::fromUtf8(BuildSettings::kUpdatePlatform).toLower();
}

std::optional<QUrl> AppUpdateService::downloadUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}
