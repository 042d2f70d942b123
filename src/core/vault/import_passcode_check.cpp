#include "core/vault/import_passcode_check.h"

#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/text/bounded_json.h"
#include "core/text/top_level_members.h"

#include <nlohmann/json.hpp>

namespace {

using UnorderedJson = nlohmann::json;

// For a file read whole: the passcode is all this check reads, so the rest (and all of a file that
// is an array) is dropped as it is read instead of being held as a tree.
bool keepOnlyApp(int depth, UnorderedJson::parse_event_t event, UnorderedJson& parsed)
{
    if (depth == 0)
        return event != UnorderedJson::parse_event_t::array_start;
    return depth != 1 || event != UnorderedJson::parse_event_t::key || parsed == "app";
}

// The passcode of an "app" object, as a tree of the file holds it.
std::optional<std::string> passCodeIn(const UnorderedJson& app)
{
    const auto passCode = app.is_object() ? app.find("encryptedPassCode") : app.end();
    if (passCode == app.end() || !passCode->is_string())
        return std::nullopt;
    return passCode->get<std::string>();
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

// The passcode is all this check takes. A file whose top level parts into its members, as every
// export does, is only checked to be JSON, which builds nothing, and then read no further than its
// last "app": the rest, a title of tens of megabytes say, is not held a second time by the JSON
// library. A file that is no JSON has no passcode to ask for, so the merge says what it is before
// anyone is asked. Any other file is read whole.
std::optional<std::string> passCodeOf(QStringView text)
{
    if (const std::optional<QList<TopLevelMembers::Member>> members = TopLevelMembers(text).read()) {
        if (!BoundedJson::isJson(text))
            return std::nullopt;
        const qsizetype app = TopLevelMembers::lastIndexOf(*members, QStringLiteral("app"));
        return app < 0 ? std::nullopt : passCodeIn(BoundedJson::parseMember<UnorderedJson>(members->at(app).value));
    }
    const UnorderedJson document = BoundedJson::parse<UnorderedJson>(text, keepOnlyApp);
    const auto app = document.is_object() ? document.find("app") : document.end();
    return app == document.end() ? std::nullopt : passCodeIn(*app);
}

} // namespace

ImportPasscodeCheck ImportPasscodeCheck::inspect(const QString& text)
{
    const std::optional<std::string> passCode = passCodeOf(text);
    if (!passCode || passCode->empty())
        return ImportPasscodeCheck(Verdict::NothingToCheck);

    const SecretBuffer appSecret = AppConfig::appSecret();
    if (appSecret.isEmpty())
        return ImportPasscodeCheck(Verdict::AppSecretMissing);
    try {
        SecretBuffer expected =
            EncryptionService::decryptBytesWithKey(QString::fromStdString(*passCode), appSecret.view());
        if (!isText(expected))
            return ImportPasscodeCheck(Verdict::DecryptionFailed);
        return ImportPasscodeCheck(Verdict::PasscodeRequired, std::move(expected));
    } catch (const EncryptionError&) {
        return ImportPasscodeCheck(Verdict::DecryptionFailed);
    }
}
