#include "core/vault/import_passcode_check.h"

#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/text/bounded_json.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// The passcode is all this check reads; the rest of a file as large as a vault (and all of one
// that is an array) is dropped as it is read instead of being held as a tree.
bool keepOnlyApp(int depth, Json::parse_event_t event, Json& parsed)
{
    if (depth == 0)
        return event != Json::parse_event_t::array_start;
    return depth != 1 || event != Json::parse_event_t::key || parsed == "app";
}

// The dialog compares what the user types, as UTF-8, with these bytes. Bytes that are no text
// could never be typed, so such a passcode counts as one that does not open.
bool isText(const SecretBuffer& passcode)
{
    try {
        QString text = SecureBytes::toUtf8(passcode.view());
        text.fill(QChar(u'\0'));
        return true;
    } catch (const InvalidUtf8Error&) {
        return false;
    }
}

} // namespace

ImportPasscodeCheck ImportPasscodeCheck::inspect(const QString& text)
{
    const Json document = BoundedJson::parse<Json>(QStringView(text), keepOnlyApp);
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
        if (!isText(expected))
            return ImportPasscodeCheck(Verdict::DecryptionFailed);
        return ImportPasscodeCheck(Verdict::PasscodeRequired, std::move(expected));
    } catch (const EncryptionError&) {
        return ImportPasscodeCheck(Verdict::DecryptionFailed);
    }
}
