#include "core/vault/import_passcode_check.h"

#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"

#include <nlohmann/json.hpp>

ImportPasscodeCheck ImportPasscodeCheck::inspect(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const nlohmann::json document = nlohmann::json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (!document.is_object())
        return ImportPasscodeCheck(Verdict::NothingToCheck);
    const auto app = document.find("app");
    if (app == document.end() || !app->is_object())
        return ImportPasscodeCheck(Verdict::NothingToCheck);
    const auto passCode = app->find("encryptedPassCode");
    if (passCode == app->end() || !passCode->is_string() || passCode->get_ref<const std::string&>().empty())
        return ImportPasscodeCheck(Verdict::NothingToCheck);

    const SecretBuffer appSecret = AppConfig::appSecret();
    if (appSecret.isEmpty())
        return ImportPasscodeCheck(Verdict::AppSecretMissing);
    try {
        SecretBuffer expected = EncryptionService::decryptBytesWithKey(
            QString::fromStdString(passCode->get_ref<const std::string&>()), appSecret.view());
        return ImportPasscodeCheck(Verdict::PasscodeRequired, std::move(expected));
    } catch (const EncryptionError&) {
        return ImportPasscodeCheck(Verdict::DecryptionFailed);
    }
}
