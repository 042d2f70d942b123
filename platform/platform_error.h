#pragma once

#include <QString>
#include <stdexcept>
#include <string>

// A facility could not do what was asked (store unreadable, keyring locked, no service running).
// "Not found" is never an error: readers answer an empty optional for it.
class PlatformError : public std::runtime_error
{
public:
    // What the user can do about a failure. The error's text names internals and is for the log;
    // the cause picks the words the user reads.
    enum class Cause {
        Unspecified,
        SecureStoreUnavailable, // no Secret Service answers on the session bus
        SecureStoreLocked,      // the keyring stays locked or has no collection to keep secrets in
        SecureStoreFailed,      // the keyring refused for another reason
        StoreDamaged,           // the key-value store's file is damaged or not a store of this app
        StoreFull,              // the disk has no room for the key-value store
        StoreNotPermitted,      // the key-value store's file or folder may not be read or written
        StoreBusy,              // another program held the key-value store's write lock too long
        StoreUnavailable,       // the key-value store cannot be opened for another reason
    };

    explicit PlatformError(const std::string& what, Cause cause = Cause::Unspecified, const QString& location = {})
        : std::runtime_error(what), m_cause(cause), m_location(location)
    {
    }

    Cause cause() const noexcept { return m_cause; }
    // The file or folder the failure is about, where the user can look; empty when there is none.
    const QString& location() const noexcept { return m_location; }

private:
    Cause m_cause;
    QString m_location;
};
