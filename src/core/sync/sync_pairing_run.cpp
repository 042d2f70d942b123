#include "core/sync/sync_pairing_run.h"

#include "core/crypto/secure_bytes.h"
#include "core/links/merge_password_service.h"
#include "core/sync/sync_receive_routes.h"
#include "core/sync/vault_counts.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const QByteArray kJsonContentType = "application/json; charset=utf-8";

// The texts of the merge's result codes, as the sending side reports them.
QString mergeFailureText(const QString& code)
{
    if (code == MergePasswordService::kInvalidJson)
        return QStringLiteral("Invalid JSON file format");
    if (code == MergePasswordService::kDecryptionFailed)
        return QStringLiteral(
            "Failed to decrypt imported passwords. Please ensure the file was exported from this app.");
    if (code == MergePasswordService::kInvalidStructure)
        return QStringLiteral("Invalid data structure in import file");
    if (code == MergePasswordService::kSaveFailed)
        return QStringLiteral("Failed to save imported passwords");
    return QStringLiteral("Unknown error occurred");
}

// A JSON string of UTF-8 bytes, written into `out` without a temporary copy of the bytes.
void appendJsonString(QByteArray& out, QByteArrayView bytes)
{
    out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[byte >> 4];
            out += "0123456789abcdef"[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Where a peer on the local network listens: an IPv4 literal and a port, never a name to resolve.
bool isUsableAddress(const SyncPairingPayload& payload)
{
    if (!payload.host || !payload.port || *payload.port < 1 || *payload.port > 65535)
        return false;
    QHostAddress address;
    return address.setAddress(*payload.host) && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.toString() == *payload.host;
}

std::optional<int> statusOf(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

} // namespace

SyncPairingRun::SyncPairingRun(const SyncPairingPayload& payload, SecretBuffer passcode, QObject* parent)
    : QObject(parent), m_payload(payload), m_passcode(std::move(passcode))
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The peer is on the local network; no proxy gets to see the passcode on its way there.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

SyncPairingRun::~SyncPairingRun()
{
    SecureBytes::clear(m_verifyBody);
}

void SyncPairingRun::start()
{
    if (!isUsableAddress(m_payload)) {
        finish(SyncResult::failure(QStringLiteral("Invalid pairing payload")));
        return;
    }
    m_base.setScheme(QStringLiteral("http"));
    m_base.setHost(*m_payload.host);
    m_base.setPort(*m_payload.port);

    // Room for every byte escaped, so the body is never moved and no copy of the passcode is left.
    m_verifyBody.reserve(64 + 6 * (m_payload.token.size() * 3 + m_passcode.size()));
    m_verifyBody += "{\"token\":";
    appendJsonString(m_verifyBody, m_payload.token.toUtf8());
    m_verifyBody += ",\"passcode\":";
    appendJsonString(m_verifyBody, m_passcode.view());
    m_verifyBody += '}';
    m_passcode.zero();

    QNetworkReply* reply = send(QStringLiteral("/sync/verify"), "POST", m_verifyBody);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { verified(reply); });
}

QNetworkReply* SyncPairingRun::send(const QString& path, const QByteArray& method, const QByteArray& body)
{
    QUrl url = m_base;
    url.setPath(path);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMilliseconds);
    if (method == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonContentType);
    if (path != QLatin1String("/sync/verify"))
        request.setRawHeader(SyncReceiveRoutes::kTokenHeader, m_payload.token.toUtf8());
    QNetworkReply* reply = method == "POST" ? m_network.post(request, body) : m_network.get(request);
    reply->setParent(this);
    return reply;
}

void SyncPairingRun::verified(QNetworkReply* reply)
{
    reply->deleteLater();
    SecureBytes::clear(m_verifyBody);
    const std::optional<int> status = statusOf(reply);
    if (!status) {
        finish(SyncResult::failure(reply->errorString()));
        return;
    }
    if (*status != 200) {
        finish(SyncResult::failure(*status == 401   ? QStringLiteral("Invalid passcode")
                                   : *status == 403 ? QStringLiteral("Target device has no lock passcode")
                                                    : QStringLiteral("Verification failed (%1)").arg(*status)));
        return;
    }
    QNetworkReply* pull = send(QStringLiteral("/sync/data"), "GET");
    connect(pull, &QNetworkReply::finished, this, [this, pull] { pulled(pull); });
}

void SyncPairingRun::pulled(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!statusOf(reply)) {
        finish(SyncResult::failure(reply->errorString()));
        return;
    }
    QString received;
    try {
        received = SecureBytes::toUtf8(reply->readAll());
    } catch (const InvalidUtf8Error& error) {
        finish(SyncResult::failure(QString::fromLatin1(error.what())));
        return;
    }
    // A refused pull has an empty body, which the merge answers as invalid JSON.
    const QString merged = MergePasswordService::mergeImportedPasswords(received);
    if (merged != MergePasswordService::kSuccess) {
        finish(SyncResult::failure(mergeFailureText(merged)));
        return;
    }
    const std::optional<QString> payload = MergePasswordService::createSyncPayload();
    if (!MergePasswordService::isUsableSyncPayload(payload)) {
        finish(SyncResult::failure(QStringLiteral("Failed to create sync payload")));
        return;
    }
    QNetworkReply* push = send(QStringLiteral("/sync/receive"), "POST", payload->toUtf8());
    connect(push, &QNetworkReply::finished, this, [this, push, chars = payload->size()] { pushed(push, chars); });
}

void SyncPairingRun::pushed(QNetworkReply* reply, qsizetype payloadChars)
{
    reply->deleteLater();
    const std::optional<int> status = statusOf(reply);
    if (!status) {
        finish(SyncResult::failure(reply->errorString()));
        return;
    }
    if (*status != 200) {
        finish(SyncResult::failure(QStringLiteral("Failed to save merged data on target device")));
        return;
    }
    const std::optional<VaultCounts> counts = VaultCounts::ofStoredVault();
    finish(counts ? SyncResult::succeeded(counts->categories, counts->entries, payloadChars)
                  : SyncResult::failure(QStringLiteral("Failed to read the local vault")));
}

void SyncPairingRun::finish(const SyncResult& result)
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished(result);
}
