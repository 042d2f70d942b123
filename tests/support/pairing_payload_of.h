#pragma once

#include "core/sync/sync_pairing_payload.h"

// A pairing payload written the way a test reads best: a null host, port or method is none.
inline SyncPairingPayload payloadOf(const char* token, const char* host, std::optional<int> port,
                                    const char* method = nullptr)
{
    const auto text = [](const char* value) {
        return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
    };
    return {QString::fromUtf8(token), text(host), port, text(method)};
}
