#pragma once

#include <QString>
#include <optional>

// The outcome of one sync, as the sync tab reports it: the local vault's counts after the sync and
// the size of the payload that travelled, or the reason it failed.
struct SyncResult
{
    // The failures the sync tab words in its own way; any other carries its text in `message`.
    enum class Failure { None, Other, InvalidPayload, InvalidPasscode, NoLockPasscode };

    bool success = false;
    int categories = 0;
    int entries = 0;
    qsizetype payloadChars = 0;
    std::optional<QString> message;
    Failure reason = Failure::None;

    static SyncResult failure(const QString& message, Failure kind = Failure::Other)
    {
        return {false, 0, 0, 0, message, kind};
    }
    static SyncResult succeeded(int categories, int entries, qsizetype payloadChars)
    {
        return {true, categories, entries, payloadChars, std::nullopt};
    }
    // The payload size in kilobytes, rounded to the nearest whole number with halves up.
    qsizetype payloadKilobytes() const { return (payloadChars + 512) / 1024; }
};
