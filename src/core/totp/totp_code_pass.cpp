/*
 * Computes one code per account by decrypting each encrypted secret with a single copy of the
 * vault key and passing the result to TotpService. Failures are caught at two levels, for the key
 * and for each account, and both become the unavailable code.
 */
#include "core/totp/totp_code_pass.h"

#include "core/crypto/encryption_service.h"
#include "core/totp/totp_service.h"
#include "platform/clock.h"
#include "platform/platform.h"

#include <QLatin1StringView>

namespace {

// Any failure to get the key becomes no key, and compute() then answers kUnavailableCode for every
// account.
std::optional<VaultKey> vaultKeyForPass()
{
    try {
        return EncryptionService::vaultKeyCopy();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TotpLiveCode liveCode(const TotpItem& item, const VaultKey& key, qint64 now)
{
    try {
        const SecretBuffer secret = EncryptionService::decryptPasswordWithKeyString(item.encryptedSecret, key);
        // One character per byte: a Base32 secret is ASCII.
        TotpLiveCode live;
        // The view reads the decrypted buffer without copying it, and the buffer goes out of scope
        // when this block ends.
        live.code = TotpService::generateCodeAt(QLatin1StringView(secret.data(), secret.size()), item.algorithm,
                                                item.digits, item.period, now);
        live.secondsLeft = TotpService::remainingSecondsAt(item.period, now);
        return live;
    } catch (const std::exception&) {
        return {TotpCodePass::kUnavailableCode, 0};
    }
}

} // namespace

QHash<QString, TotpLiveCode> TotpCodePass::compute(const QList<TotpItem>& items)
{
    QHash<QString, TotpLiveCode> codes;
    if (items.isEmpty())
        return codes;
    const std::optional<VaultKey> key = vaultKeyForPass();
    // One reading of the clock for the whole pass: every code of a tick belongs to the same second.
    const qint64 now = Platform::clock().now().toSecsSinceEpoch();
    codes.reserve(items.size());
    for (const TotpItem& item : items)
        codes.insert(item.id, key ? liveCode(item, *key, now) : TotpLiveCode{kUnavailableCode, 0});
    return codes;
}
