#pragma once

#include "core/crypto/secret_buffer.h"
#include "core/sync/sync_pairing_payload.h"
#include "core/sync/sync_result.h"

#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>

class HttpExchange;

// One sync as the sending side: proves the receiver's passcode, pulls the receiver's vault and
// merges it here, then pushes this device's merged vault back. Answers finished() exactly once,
// with a failed result for every error on the way.
class SyncPairingRun : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRequestDeadline{30'000};

    SyncPairingRun(const SyncPairingPayload& payload, SecretBuffer passcode,
                   std::chrono::milliseconds requestDeadline = kRequestDeadline, QObject* parent = nullptr);

    void start();

signals:
    void finished(const SyncResult& result);

private:
    // Starts one request; `answered` runs with its exchange once it has ended.
    void send(const QString& path, const QByteArray& method, qsizetype maxAnswerBytes, QByteArray body,
              std::function<void(const HttpExchange&)> answered);
    // Ends the run with the transfer's failure when the exchange had no whole answer.
    bool failed(const HttpExchange& exchange);
    void verified(const HttpExchange& exchange);
    void pulled(const HttpExchange& exchange);
    void pushed(const HttpExchange& exchange, qsizetype payloadChars);
    void finish(const SyncResult& result);

    SyncPairingPayload m_payload;
    SecretBuffer m_passcode;
    std::chrono::milliseconds m_requestDeadline;
    QUrl m_base;
    bool m_finished = false;
};
