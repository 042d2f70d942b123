#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Small secrets kept by the platform's keyring. Only "not found" reads as absent; every other
// failure (no service running, keyring locked, access refused) throws PlatformError so that no
// caller mistakes an unreadable secret for a missing one. Callers zero the bytes they receive.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual std::optional<QByteArray> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QByteArray& value) = 0;
    virtual void remove(const QString& key) = 0;
};
