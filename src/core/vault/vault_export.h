#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// An export could not be made or written. The message names the cause and never holds a key,
// a passcode or vault data, so the settings tab may show and log it.
class VaultExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The export document: the vault as stored, with this device's vault key and lock passcode, each
// encrypted under the app secret so that another installation configured with the same secret can
// open the passwords and ask for the passcode. Compact UTF-8 JSON, members in this order:
//   {"app":{"name","version","fingerprint","encryptedPassCode"},"data":{...the vault...}}
// Without an app secret both encrypted members are empty and neither secret is read.
class VaultExport
{
public:
    inline static const QString kAppName = QStringLiteral("Brenmoor");

    // The document of the stored vault; none when no vault (or the empty text) is stored. Throws
    // VaultExportError when the stored vault is not a JSON object or the key or passcode cannot
    // be read, and PlatformError when the store fails.
    static std::optional<QByteArray> document();

    // The document's bytes, free of I/O.
    static QByteArray compose(const QString& version, const QString& fingerprint, const QString& encryptedPassCode,
                              const nlohmann::ordered_json& data);

    // "quillbox_export_" and the local time to the second, its colons as dashes, and ".json".
    static QString fileName(const QDateTime& localTime);

    // Replaces whatever is at `path` at once, readable by the user only; on failure the earlier
    // file stays as it was. Throws VaultExportError.
    static void write(const QString& path, const QByteArray& document);
};
