/*
 * Ties the receiving and sending sides together. Receive mode makes a fresh token, hands it to the
 * routes, starts the HTTP server on them and publishes a payload with the address and port that
 * were actually bound. Stopping clears the payload and the routes before the server goes. Sending
 * gives each scanned payload to its own SyncPairingRun, which reports back through the caller's
 * reply.
 */
#include "core/sync/local_network_sync_service.h"

#include "core/generator/password_generator.h"
#include "core/sync/local_address.h"
#include "core/sync/sync_http_server.h"
#include "core/sync/sync_pairing_run.h"
#include "platform/platform.h"

#include <QElapsedTimer>

namespace {

qint64 monotonicMilliseconds()
{
    // The timer starts on the first call, so readings count from then. Only differences between
    // readings matter for token lifetimes.
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

} // namespace

LocalNetworkSyncService::LocalNetworkSyncService(quint16 port, SyncReceiveRoutes::MonotonicClock clock,
                                                 HttpServerLimits limits, QObject* parent)
    : QObject(parent), m_port(port), m_limits(limits),
      m_routes(clock ? std::move(clock) : SyncReceiveRoutes::MonotonicClock(&monotonicMilliseconds),
               [this] { QMetaObject::invokeMethod(this, &LocalNetworkSyncService::tokenBurnt, Qt::QueuedConnection); })
{
}

LocalNetworkSyncService::~LocalNetworkSyncService()
{
    // The token is wiped before the server is torn down, so nothing the server still handles can
    // be verified against it.
    m_payload.reset();
    m_routes.stop();
    // At once, not deferred: the server must not outlive the routes it answers through.
    delete m_server.data();
}

void LocalNetworkSyncService::syncWithDevice(const DiscoveredDevice&, AsyncReply<SyncResult> reply)
{
    // A discovered device gives no token or address, so this transport always fails at once and
    // asks for the QR code instead.
    reply(
        SyncResult::failure(QStringLiteral("Please scan the QR code on the target device to sync via local network.")));
}

void LocalNetworkSyncService::syncWithPairing(const SyncPairingPayload& payload, SecretBuffer passcode,
                                              AsyncReply<SyncResult> reply)
{
    auto* run = new SyncPairingRun(payload, std::move(passcode), this);
    // The run emits finished() from inside itself, so it is only scheduled for deletion here. The
    // reply is copied into the lambda and called once, with whatever result the run reports.
    connect(run, &SyncPairingRun::finished, this, [run, reply](const SyncResult& result) {
        run->deleteLater();
        reply(result);
    });
    run->start();
}

std::optional<QString> LocalNetworkSyncService::startAdvertising(ReceivedCallback onReceived)
{
    // Starting again always ends the previous receive mode first, so an old token or server never
    // stays live next to the new one.
    stopAdvertising();
    const QString token = generateToken();
    // The routes get the token before the server listens, so even the very first connection finds
    // a receive mode in place.
    m_routes.start(token, std::move(onReceived));
    auto* server = new SyncHttpServer(m_routes, m_limits, this);
    // On a bind failure the server's error text is returned and no payload is published, so
    // currentPayload() stays empty.
    if (!server->listen(m_port)) {
        const QString error = server->errorString();
        delete server;
        return error;
    }
    m_server = server;
    // serverPort() gives the port actually bound, which the payload must carry for a peer to
    // connect.
    m_payload = SyncPairingPayload{token, localAddress(), server->serverPort(), std::nullopt};
    return std::nullopt;
}

void LocalNetworkSyncService::stopAdvertising()
{
    // The payload goes first, so currentPayload() stops showing the code before the token stops
    // working.
    m_payload.reset();
    m_routes.stop();
    if (m_server) {
        // close() stops listening and aborts every open connection right away; only freeing the
        // object is deferred.
        m_server->close();
        // Stopping may be asked from within one of the server's own answers.
        m_server->deleteLater();
        m_server = nullptr;
    }
}

QString LocalNetworkSyncService::generateToken()
{
    // A token of kTokenLength characters, made without uppercase letters or symbols.
    return PasswordGenerator::generate(kTokenLength, {.includeUppercase = false, .includeSymbols = false});
}

QString LocalNetworkSyncService::localAddress()
{
    // Tests and test runs never publish an address another machine could reach.
    if (qEnvironmentVariable("QUILLBOX_TEST_MODE") == QLatin1String("true"))
        return QStringLiteral("127.0.0.1");
    return localIpv4Address(Platform::networkInfo());
}
