#pragma once

#include "core/sync/device_sync_service.h"
#include "core/sync/http_message.h"

#include <QString>
#include <functional>
#include <optional>

// The receiving side of a local-network sync: the three routes a peer calls once it has scanned
// this device's pairing code. The pairing token is the access check: only a peer that sends it
// together with this device's lock passcode gets its token verified, and only a verified token
// reads the vault or delivers one. Tokens and passcodes are compared in constant time and never
// logged. Too many wrong passcodes burn the token for the rest of the receive mode.
class SyncReceiveRoutes : public HttpRoutes
{
public:
    // Milliseconds on a clock that never jumps (wall-clock changes do not stretch a token's life).
    using MonotonicClock = std::function<qint64()>;

    static constexpr qint64 kVerifiedMilliseconds = 300'000;
    static constexpr int kMaxWrongPasscodes = 10;
    static constexpr qsizetype kMaxVerifyBodyBytes = 4 * 1024;
    static constexpr qsizetype kMaxReceiveBodyBytes = 64 * 1024 * 1024;
    inline static const QByteArray kTokenHeader = "x-sync-token";

    // `onTokenBurnt` hears when the current token has just taken its last wrong passcode.
    SyncReceiveRoutes(MonotonicClock clock, std::function<void()> onTokenBurnt);

    // A new receive mode with its own token; nothing verified so far.
    void start(const QString& token, DeviceSyncService::ReceivedCallback onReceived);
    // No receive mode: every token is refused and nothing is reported.
    void stop();
    bool isTokenBurnt() const { return m_wrongPasscodes >= kMaxWrongPasscodes; }

    HttpBodyPlan plan(const HttpRequestHead& head) override;
    HttpResponse answer(const HttpRequestHead& head, const QByteArray& body) override;

private:
    enum class Route { Verify, Data, Receive, Unknown };
    static Route routeOf(const HttpRequestHead& head);

    bool isCurrentToken(QByteArrayView token) const;
    bool isTokenVerified(QByteArrayView token);
    bool hasVerifiedHeader(const HttpRequestHead& head);
    HttpResponse verify(const QByteArray& body);
    HttpResponse data();
    HttpResponse receive(const QByteArray& body);

    MonotonicClock m_clock;
    std::function<void()> m_onTokenBurnt;
    std::optional<QByteArray> m_token;
    // Only the current token can be verified, so its expiry is all the table holds.
    std::optional<qint64> m_verifiedUntil;
    int m_wrongPasscodes = 0;
    DeviceSyncService::ReceivedCallback m_onReceived;
};
