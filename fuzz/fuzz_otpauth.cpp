// Authenticator import text: otpauth links, lists of them, and the migration link with its
// protobuf payload, read both through the link and as raw payload bytes.
#include "core/totp/migration_payload_reader.h"
#include "core/totp/totp_service.h"
#include "fuzz_support.h"

#include <exception>

namespace {

template <typename Read> void refusedOrRead(Read read)
{
    try {
        read();
    } catch (const std::exception&) {
        // A refusal is an answer; only a crash or undefined behaviour is a finding.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = FuzzSupport::textOf(data, size);
    refusedOrRead([&] { TotpService::parseImportText(text); });
    refusedOrRead([&] { TotpService::parseOtpAuthUri(text); });
    refusedOrRead([&] { TotpService::parseGoogleMigrationUri(text); });
    refusedOrRead([&] {
        const QList<TotpAccountDraft> accounts =
            MigrationPayloadReader::accounts(QByteArrayView(data, qsizetype(size)));
        for (const TotpAccountDraft& account : accounts)
            FuzzSupport::require(!account.secret.isEmpty(), "an account read from a payload has its secret");
    });
    return 0;
}
