#pragma once

#include "platform/secure_store.h"

// Secrets as items of the Secret Service (GNOME Keyring, KWallet), found by this app's schema
// with the service and the key as attributes. Values travel as bytes, so any content survives.
// There is deliberately no fallback: without a working keyring every call throws.
class LibsecretSecureStore : public SecureStore
{
public:
    explicit LibsecretSecureStore(const QString& service = QStringLiteral("com.quillbox.app"));

    std::optional<QByteArray> read(const QString& key) const override;
    void write(const QString& key, const QByteArray& value) override;
    void remove(const QString& key) override;

private:
    QString m_service;
};
