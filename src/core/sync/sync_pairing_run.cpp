/*
 * Sends one sync as a chain of three HTTP exchanges, each started from the handler of the one
 * before. A POST to /sync/verify with the token and passcode comes first. A GET of /sync/data
 * follows, whose vault is merged locally. Last, a POST to /sync/receive carries this device's
 * merged vault. Every step ends the run through finish() on any failure, and finish() lets only
 * its first result through. That result is emitted queued, even for a payload refused inside
 * start().
 */
#include "core/sync/sync_pairing_run.h"

#include "core/crypto/secure_bytes.h"
#include "core/l10n/localizations_holder.h"
#include "core/links/merge_password_service.h"
#include "core/net/http_exchange.h"
#include "core/sync/sync_receive_routes.h"
#include "core/sync/vault_counts.h"

namespace {

// Only the data answer has a body; the others are bounded all the same.
constexpr qsizetype kMaxEmptyAnswerBytes = 64 * 1024;

// The texts of the merge's result codes, as the sending side reports them.
QString mergeFailureText(const QString& code)
{
    // Turns the merge's result codes into fixed messages; any code not listed here, success
    // included, reads as an unknown error.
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

} // namespace

SyncPairingRun::SyncPairingRun(const SyncPairingPayload& payload, SecretBuffer passcode,
                               std::chrono::milliseconds requestDeadline, QObject* parent)
    : QObject(parent), m_payload(payload), m_passcode(std::move(passcode)), m_requestDeadline(requestDeadline)
{
}

void SyncPairingRun::start()
{
    // The address is checked before any request, so a bad payload never opens a connection.
    if (!m_payload.hasUsableAddress()) {
        finish(SyncResult::failure(QStringLiteral("Invalid pairing payload"), SyncResult::Failure::InvalidPayload));
        return;
    }
    m_base.setScheme(QStringLiteral("http"));
    m_base.setHost(*m_payload.host);
    m_base.setPort(*m_payload.port);

    // Room for every byte escaped, so the body is never moved and no copy of the passcode is left;
    // the exchange zeroes it once it is sent.
    QByteArray verifyBody;
    // 64 bytes cover the fixed text. Each token character can take up to 3 UTF-8 bytes and each
    // byte up to 6 once escaped. For a 6-character token and a 4-byte passcode that is 64 + 6 ×
    // (18 + 4) = 196 bytes.
    verifyBody.reserve(64 + 6 * (m_payload.token.size() * 3 + m_passcode.size()));
    verifyBody += "{\"token\":";
    appendJsonString(verifyBody, m_payload.token.toUtf8());
    verifyBody += ",\"passcode\":";
    appendJsonString(verifyBody, m_passcode.view());
    verifyBody += '}';
    // The passcode's only other copy is now in the body, so the run's own buffer is wiped before
    // the request goes out.
    m_passcode.zero();

    send(QStringLiteral("/sync/verify"), "POST", kMaxEmptyAnswerBytes, std::move(verifyBody),
         [this](const HttpExchange& exchange) { verified(exchange); });
}

void SyncPairingRun::send(const QString& path, const QByteArray& method, qsizetype maxAnswerBytes, QByteArray body,
                          std::function<void(const HttpExchange&)> answered)
{
    // Every request reuses the scheme, host and port set in start() and changes only the path.
    QUrl url = m_base;
    url.setPath(path);
    HttpExchange::Request request{method, url, {}, std::move(body)};
    if (method == "POST")
        request.headers.append({"Content-Type", kJsonContentType});
    // The verify request carries the token in its body. Every later request proves the verified
    // token through the header instead.
    if (path != QLatin1String("/sync/verify"))
        request.headers.append({SyncReceiveRoutes::kTokenHeader, m_payload.token.toUtf8()});
    auto* exchange = new HttpExchange(std::move(request), {m_requestDeadline, maxAnswerBytes}, this);
    // The exchange emits finished() from inside itself, so it is deleted later. It stays valid
    // while answered reads its status and body.
    connect(exchange, &HttpExchange::finished, this, [exchange, answered = std::move(answered)] {
        exchange->deleteLater();
        answered(*exchange);
    });
    exchange->start();
}

bool SyncPairingRun::failed(const HttpExchange& exchange)
{
    // Only a transfer failure ends the run here; an HTTP error status counts as a whole answer and
    // is left to the caller.
    if (exchange.failure() == HttpExchange::Failure::None)
        return false;
    finish(SyncResult::failure(
        HttpExchange::failureText(exchange.failure(), HttpExchange::Peer::Device, LocalizationsHolder::of(this))));
    return true;
}

void SyncPairingRun::verified(const HttpExchange& exchange)
{
    if (failed(exchange))
        return;
    const int status = exchange.status();
    if (status != 200) {
        // 401 means a wrong passcode and 403 means the receiver has no lock passcode. Any other
        // status goes into the text, as in "Verification failed (500)".
        finish(status == 401
                   ? SyncResult::failure(QStringLiteral("Invalid passcode"), SyncResult::Failure::InvalidPasscode)
               : status == 403 ? SyncResult::failure(QStringLiteral("Target device has no lock passcode"),
                                                     SyncResult::Failure::NoLockPasscode)
                               : SyncResult::failure(QStringLiteral("Verification failed (%1)").arg(status)));
        return;
    }
    // The pull is capped at the same byte limit the receiving routes accept for a vault.
    send(QStringLiteral("/sync/data"), "GET", SyncReceiveRoutes::kMaxReceiveBodyBytes, {},
         [this](const HttpExchange& pull) { pulled(pull); });
}

void SyncPairingRun::pulled(const HttpExchange& exchange)
{
    if (failed(exchange))
        return;
    QString received;
    try {
        // A body that is not valid UTF-8 ends the run with the error's own text, before any merge.
        received = SecureBytes::toUtf8(exchange.body());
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
    // The push sends this device's vault as it stands after the merge.
    const std::optional<QString> payload = MergePasswordService::createSyncPayload();
    if (!MergePasswordService::isUsableSyncPayload(payload)) {
        finish(SyncResult::failure(QStringLiteral("Failed to create sync payload")));
        return;
    }
    send(QStringLiteral("/sync/receive"), "POST", kMaxEmptyAnswerBytes, payload->toUtf8(),
         [this, chars = payload->size()](const HttpExchange& push) { pushed(push, chars); });
}

void SyncPairingRun::pushed(const HttpExchange& exchange, qsizetype payloadChars)
{
    if (failed(exchange))
        return;
    if (exchange.status() != 200) {
        finish(SyncResult::failure(QStringLiteral("Failed to save merged data on target device")));
        return;
    }
    // The counts are read from the local vault after the receiver has accepted the push.
    const std::optional<VaultCounts> counts = VaultCounts::ofStoredVault();
    finish(counts ? SyncResult::succeeded(counts->categories, counts->entries, payloadChars)
                  : SyncResult::failure(QStringLiteral("Failed to read the local vault")));
}

void SyncPairingRun::finish(const SyncResult& result)
{
    // Only the first result is emitted; any later call, such as from an exchange that ends after a
    // failure, is dropped.
    if (m_finished)
        return;
    m_finished = true;
    // Queued, so that a payload refused inside start() is heard after it, like every other end.
    QMetaObject::invokeMethod(
        this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
}
