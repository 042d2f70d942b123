// The pairing code a phone or another desktop shows: whatever is read from it writes out and
// reads back as the same payload.
#include "core/sync/sync_pairing_payload.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<SyncPairingPayload> payload =
        SyncPairingPayload::fromJsonString(FuzzSupport::textOf(data, size));
    if (!payload)
        return 0;
    FuzzSupport::require(!payload->token.isEmpty(), "a payload read has its token");
    FuzzSupport::require(SyncPairingPayload::fromJsonString(payload->toJsonString()) == payload,
                         "a payload reads back as it was written");
    return 0;
}
