#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

class HttpExchange;

// A newer version that the maker's version schema requires, and the page to download it from.
struct AppUpdateOffer
{
    QString version;
    QString url;

    bool operator==(const AppUpdateOffer&) const = default;
};

// Asks the maker's version schema once whether this build must be replaced. Every failure (no
// network, the deadline, an HTTP error, a body that is not JSON, no matching platform) answers
// no offer, so the app stays usable whatever the host does. The schema's `name`, `url` and
// `version` count only when they are texts; any other value counts as absent.
class AppUpdateService : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultDeadline{10000};
    // A schema is a few hundred bytes and three levels deep. A larger body, or one nested past the
    // bound of all outside JSON, answers no offer: the check runs at every start, and a hostile host
    // must not be able to exhaust memory or the stack there.
    static constexpr qint64 kMaxSchemaBytes = 64 * 1024;

    explicit AppUpdateService(QObject* parent = nullptr);
    // Aborts a request still running, without an answer.
    ~AppUpdateService() override;

    // The build's schema address and a 10-second deadline unless a test sets others.
    void setSchemaUrl(const QUrl& url);
    void setDeadline(std::chrono::milliseconds deadline);

    // Sends the one request and answers through checked(), always later on the event loop. While
    // a check runs, another call does nothing.
    void check();
    bool isChecking() const { return m_exchange != nullptr; }

    static std::optional<AppUpdateOffer> offerFor(const QString& runningVersion, const QString& platformName,
                                                  const nlohmann::ordered_json& schema);
    // True when `running` is strictly lower than `offered`, comparing the dotted numbers before
    // any "+build" or "-suffix"; a piece that is not a number counts as 0.
    static bool isVersionLower(const QString& running, const QString& offered);
    // The build's platform name as the schema spells it, lower-cased.
    static QString currentPlatformName();
    // The address as a URL the app may open: only http and https, so a schema can never make the
    // app hand a file, script or custom-scheme URL to the desktop.
    static std::optional<QUrl> downloadUrl(const QString& address);

signals:
    void checked(const std::optional<AppUpdateOffer>& offer);

private:
    void onExchangeFinished();
    static std::optional<AppUpdateOffer> offerFrom(const HttpExchange& exchange);

    HttpExchange* m_exchange = nullptr;
    QUrl m_schemaUrl;
    std::chrono::milliseconds m_deadline = kDefaultDeadline;
};
