#include "core/vault/import_passcode_check.h"

#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/text/bounded_json.h"
#include "core/text/top_level_members.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// The last "app" member's "encryptedPassCode" text, as a tree of the file would hold it, read by
// following the file's events: everything else is passed over as it is read, and a file that is
// an array ends the read at its first bracket.
class AppPassCode : public nlohmann::json_sax<Json>
{
public:
    // None when the file is no object, its last "app" no object, or that one's last
    // "encryptedPassCode" no text.
    std::optional<std::string> passCode() const { return m_appIsObject ? m_passCode : std::nullopt; }

    bool start_object(std::size_t) override
    {
        if (m_depth == 1 && m_inApp) {
            m_appIsObject = true;
            m_atPassCode = false;
            m_passCode.reset();
        } else {
            otherValue();
        }
        ++m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (m_depth == 0)
            return false;
        otherValue();
        ++m_depth;
        return true;
    }
    bool end_object() override { return leave(); }
    bool end_array() override { return leave(); }
    bool key(string_t& name) override
    {
        if (m_depth == 1)
            m_inApp = name == "app";
        else if (m_depth == 2 && m_inApp)
            m_atPassCode = name == "encryptedPassCode";
        return true;
    }
    bool string(string_t& value) override
    {
        if (isPassCodeValue())
            m_passCode = std::move(value);
        else
            otherValue();
        return true;
    }
    bool null() override { return otherValue(); }
    bool boolean(bool) override { return otherValue(); }
    bool number_integer(number_integer_t) override { return otherValue(); }
    bool number_unsigned(number_unsigned_t) override { return otherValue(); }
    bool number_float(number_float_t, const string_t&) override { return otherValue(); }
    bool binary(binary_t&) override { return otherValue(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool isPassCodeValue() const { return m_depth == 2 && m_inApp && m_appIsObject && m_atPassCode; }
    // A value that is not the passcode's text, where "app" or its passcode may stand.
    bool otherValue()
    {
        if (m_depth == 0)
            return false;
        if (m_depth == 1 && m_inApp) {
            m_appIsObject = false;
            m_passCode.reset();
        } else if (isPassCodeValue()) {
            m_passCode.reset();
        }
        return true;
    }
    bool leave()
    {
        --m_depth;
        return true;
    }

    int m_depth = 0;
    bool m_inApp = false;
    bool m_appIsObject = false;
    bool m_atPassCode = false;
    std::optional<std::string> m_passCode;
};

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

// The passcode is all this check reads. A file whose top level parts into its members, as every
// export does, is read no further than its "app": the rest, a title of tens of megabytes say, is
// not held a second time, and whatever is wrong in it the merge refuses. Any other file goes
// through the JSON library's events.
std::optional<std::string> passCodeOf(QStringView text)
{
    if (const std::optional<QList<TopLevelMembers::Member>> members = TopLevelMembers(text).read()) {
        const qsizetype app = TopLevelMembers::lastIndexOf(*members, QStringLiteral("app"));
        if (app < 0)
            return std::nullopt;
        const Json value = BoundedJson::parse<Json>(members->at(app).value);
        const auto passCode = value.is_object() ? value.find("encryptedPassCode") : value.end();
        if (passCode == value.end() || !passCode->is_string())
            return std::nullopt;
        return passCode->get<std::string>();
    }
    AppPassCode events;
    if (!BoundedJson::parseEvents<Json>(text, &events))
        return std::nullopt;
    return events.passCode();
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
