#pragma once

#include "core/crypto/secret_buffer.h"
#include "core/sync/sync_pairing_payload.h"
#include "core/sync/sync_result.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

class QNetworkReply;

// One sync as the sending side: proves the receiver's passcode, pulls the receiver's vault and
// merges it here, then pushes this device's merged vault back. Answers finished() exactly once,
// with a failed result for every error on the way.
class SyncPairingRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTransferTimeoutMilliseconds = 30'000;

    SyncPairingRun(const SyncPairingPayload& payload, SecretBuffer passcode, QObject* parent = nullptr);
    ~SyncPairingRun() override;

    void start();

signals:
    void finished(const SyncResult& result);

private:
    QNetworkReply* send(const QString& path, const QByteArray& method, const QByteArray& body = {});
    void verified(QNetworkReply* reply);
    void pulled(QNetworkReply* reply);
    void pushed(QNetworkReply* reply, qsizetype payloadChars);
    void finish(const SyncResult& result);

    SyncPairingPayload m_payload;
    SecretBuffer m_passcode;
    QByteArray m_verifyBody;
    QUrl m_base;
    QNetworkAccessManager m_network;
    bool m_finished = false;
};
