#include "core/vault/vault_export.h"

#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/lock/lock_service.h"
#include "core/vault/vault_document.h"
#include "core/vault/vault_repository.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/platform.h"

#include <QSaveFile>

namespace {

using Json = nlohmann::ordered_json;

// None when nothing or the empty text is stored.
std::optional<Json> storedVault()
{
    const std::optional<KeyValueStore::Value> value = Platform::keyValueStore().value(VaultDocument::kStorageKey);
    if (!value)
        return std::nullopt;
    const QString* text = std::get_if<QString>(&*value);
    if (!text)
        throw VaultExportError("the stored vault is not a text");
    if (text->isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    Json vault = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (!vault.is_object())
        throw VaultExportError("the stored vault is not a JSON object");
    return vault;
}

QString encryptedPassCode(const SecretBuffer& appSecret)
{
    const std::optional<SecretBuffer> passcode = LockService::getStoredPasscode();
    if (passcode)
        return EncryptionService::encryptWithKey(passcode->view(), appSecret.view());
    // The lock service answers none for a store it cannot read as well; a file written then would
    // open on another device without asking for the passcode.
    if (LockService::setupState() == LockService::Setup::Unknown)
        throw VaultExportError("the lock passcode could not be read");
    return QString();
}

} // namespace

std::optional<QByteArray> VaultExport::document()
{
    // The file holds what the vault tab shows: its edits still on their way to the store land first.
    VaultRepository::instance().finishWrites();
    const std::optional<Json> vault = storedVault();
    if (!vault)
        return std::nullopt;
    const QString version = Platform::packageInfo().version();
    QString fingerprint;
    QString passCode;
    const SecretBuffer appSecret = AppConfig::appSecret();
    if (!appSecret.isEmpty()) {
        fingerprint = EncryptionService::encryptWithKey(EncryptionService::getKeyString().view(), appSecret.view());
        passCode = encryptedPassCode(appSecret);
    }
    return compose(version, fingerprint, passCode, *vault);
}

QByteArray VaultExport::compose(const QString& version, const QString& fingerprint, const QString& encryptedPassCode,
                                const nlohmann::ordered_json& data)
{
    Json app = Json::object();
    app["name"] = kAppName.toStdString();
    app["version"] = version.toStdString();
    app["fingerprint"] = fingerprint.toStdString();
    app["encryptedPassCode"] = encryptedPassCode.toStdString();
    Json document = Json::object();
    document["app"] = std::move(app);
    document["data"] = data;
    return QByteArray::fromStdString(document.dump(-1, ' ', false, Json::error_handler_t::strict));
}

QString VaultExport::fileName(const QDateTime& localTime)
{
    QString stamp = localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("quillbox_export_%1.json").arg(stamp);
}

void VaultExport::write(const QString& path, const QByteArray& document)
{
    QSaveFile file(path);
    // The permissions go on the temporary file before any byte of the document does.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(document) == document.size() && file.commit();
    if (!written)
        throw VaultExportError(file.errorString().toStdString());
}
