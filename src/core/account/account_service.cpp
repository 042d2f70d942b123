#include "core/account/account_service.h"

#include "app_localizations.h"
#include "core/config/app_config.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "core/net/http_exchange.h"
#include "core/text/bounded_json.h"

#include <QPointer>
#include <QTimer>
#include <openssl/crypto.h>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;
// How an operation words its failure, in the user's language, around the reason.
using Wording = QString (AppLocalizations::*)(const QString& reason) const;

// An envelope is a few hundred bytes; a user-info answer a few kilobytes.
constexpr qsizetype kMaxAccountAnswerBytes = 1024 * 1024;

std::chrono::milliseconds& timeout()
{
    static std::chrono::milliseconds value = AccountService::kDefaultTimeout;
    return value;
}

// What came back from the server: a status and a body when it answered at all, else why not.
struct HttpAnswer
{
    std::optional<int> httpStatus;
    QByteArray body;
    QString failure;
    bool withdrawn = false;
};

// Whether a lock ends a request that has not gone out: one that carries a password must not leave
// it in memory behind the lock screen.
enum class AtLock { Send, Withdraw };

// The requests that carry a password, from their start until the next lock.
QList<QPointer<HttpExchange>>& passwordExchanges()
{
    static QList<QPointer<HttpExchange>> running;
    return running;
}

struct Header
{
    QByteArray name;
    QByteArray value;
};

QUrl urlOf(const QString& path)
{
    return QUrl(AppConfig::serverBaseUrl() + path);
}

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf
{
public:
    std::streamsize count = 0;

protected:
    int_type overflow(int_type character) override
    {
        ++count;
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char*, std::streamsize size) override
    {
        count += size;
        return size;
    }
};

// Writes into the storage it is given and never grows it.
class FixedBuffer : public std::streambuf
{
public:
    FixedBuffer(char* data, std::streamsize size) { setp(data, data + size); }
};

// The body as sent, written straight into storage of its final size: a text grown while it is
// written frees each shorter storage on the way, and with it whatever part of a password it held.
QByteArray wireText(const Json& body)
{
    CountingBuffer counter;
    std::ostream(&counter) << body;
    QByteArray text(counter.count, Qt::Uninitialized);
    FixedBuffer buffer(text.data(), text.size());
    std::ostream(&buffer) << body;
    return text;
}

// Sends one request on a connection of its own, which goes with the answer. The body is read where
// it lies: a copy would hold the password past the wipe of the original.
void send(const QByteArray& method, const QString& path, const QList<Header>& headers, const Json* body, AtLock atLock,
          std::function<void(const HttpAnswer&)> done)
{
    HttpExchange::Request request{method, urlOf(path), {{"Content-Type", "application/json"}}, {}};
    for (const Header& header : headers)
        request.headers.append({header.name, header.value});
    // The exchange wipes its copy of the body once it is sent.
    if (body)
        request.body = wireText(*body);

    auto* exchange = new HttpExchange(std::move(request), {timeout(), kMaxAccountAnswerBytes});
    if (atLock == AtLock::Withdraw) {
        passwordExchanges().removeAll(nullptr);
        passwordExchanges().append(exchange);
    }
    QObject::connect(exchange, &HttpExchange::finished, exchange, [exchange, done = std::move(done)] {
        exchange->deleteLater();
        HttpAnswer answer;
        if (exchange->failure() == HttpExchange::Failure::None) {
            answer.httpStatus = exchange->status();
            answer.body = exchange->body();
        } else if (exchange->failure() == HttpExchange::Failure::Withdrawn) {
            answer.withdrawn = true;
        } else {
            answer.failure = HttpExchange::failureText(exchange->failure(), HttpExchange::Peer::Server,
                                                       LocalizationsHolder::of(nullptr));
        }
        done(answer);
    });
    exchange->start();
}

Json parsedObject(const HttpAnswer& answer)
{
    if (!answer.httpStatus)
        throw std::runtime_error(answer.failure.toStdString());
    const AppLocalizations& texts = LocalizationsHolder::of(nullptr);
    Json json = BoundedJson::parse(answer.body);
    if (json.is_discarded())
        throw std::invalid_argument(texts.accountAnswerNotJson().toStdString());
    if (!json.is_object())
        throw std::invalid_argument(texts.accountAnswerNotObject().toStdString());
    // Checked here, ahead of the envelope's own reading, so that the user reads it in their language.
    const auto status = json.find("status");
    if (status != json.end() && !status->is_number_integer())
        throw std::invalid_argument(texts.accountStatusNotInteger().toStdString());
    return json;
}

// What a member of the envelope or of its data lacks, in the user's language; the member keeps its
// wire name, as the status does in its own message.
QString refusalText(const JsonMembers::Refusal& refusal, const AppLocalizations& texts)
{
    using JsonMembers::Fault;
    // The envelope itself is looked at before it is read, so an object refused here is its data.
    const QString member =
        refusal.fault() == Fault::NotObject ? QStringLiteral("data") : QString::fromStdString(refusal.member());
    switch (refusal.fault()) {
    case Fault::NotObject:
        return texts.accountMemberNotObject(member);
    case Fault::Missing:
        return texts.accountMemberMissing(member);
    case Fault::NotText:
        return texts.accountMemberNotText(member);
    case Fault::MissingOrNotText:
        return texts.accountMemberMissingOrNotText(member);
    case Fault::NotInteger:
        return texts.accountMemberNotInteger(member);
    case Fault::OutOfRange:
        return texts.accountMemberOutOfRange(member);
    case Fault::NotFlag:
        return texts.accountMemberNotFlag(member);
    case Fault::MissingOrNotFlag:
        return texts.accountMemberMissingOrNotFlag(member);
    }
    return QString::fromUtf8(refusal.what());
}

template <typename T>
BaseResponse<T> envelopeOf(const HttpAnswer& answer, Wording wording, const std::function<T(const Json&)>& convert)
{
    if (answer.withdrawn)
        return BaseResponse<T>::failure(500, QString());
    const AppLocalizations& texts = LocalizationsHolder::of(nullptr);
    try {
        return BaseResponse<T>::fromJson(parsedObject(answer), convert);
    } catch (const JsonMembers::Refusal& refusal) {
        return BaseResponse<T>::failure(500, (texts.*wording)(refusalText(refusal, texts)));
    } catch (const std::exception& error) {
        return BaseResponse<T>::failure(500, (texts.*wording)(QString::fromUtf8(error.what())));
    }
}

bool flagPayload(const Json& data)
{
    if (!data.is_boolean())
        throw JsonMembers::Refusal(JsonMembers::Fault::NotFlag, "data", " is not a flag");
    return data.get<bool>();
}

template <typename T> void refuse(const QString& message, AccountService::Reply<T> reply)
{
    // Answered on the next turn like every other answer, so callers see one order of events.
    QTimer::singleShot(0, [reply = std::move(reply), message] { reply(BaseResponse<T>::failure(400, message)); });
}

template <typename T>
void request(const QByteArray& method, const QString& path, const QList<Header>& headers, const Json* body,
             Wording wording, std::function<T(const Json&)> convert, AccountService::Reply<T> reply,
             AtLock atLock = AtLock::Send)
{
    send(method, path, headers, body, atLock,
         [wording, convert = std::move(convert), reply = std::move(reply)](const HttpAnswer& answer) {
             reply(envelopeOf<T>(answer, wording, convert));
         });
}

// An object with room for all its members from the start: one that grows copies its members (their
// names cannot move) and frees the copies, a password among them, unwiped.
Json objectWithRoom(std::size_t members)
{
    Json body = Json::object();
    body.get_ref<Json::object_t&>().reserve(members);
    return body;
}

Json emailBody(const QString& email, std::size_t members = 1)
{
    Json body = objectWithRoom(members);
    body["email"] = email.toStdString();
    return body;
}

// A request body holds a password, a code or a token; its texts are wiped once it is sent.
void wipeTexts(Json& body)
{
    for (auto& member : body.items()) {
        if (member.value().is_string()) {
            auto& text = member.value().get_ref<std::string&>();
            OPENSSL_cleanse(text.data(), text.size());
        }
    }
}

const QString kEmailEmpty = QStringLiteral("Email should not be empty");

} // namespace

void AccountService::login(const QString& email, const std::optional<QString>& password,
                           const std::optional<QString>& verifyCode, Reply<UserLoginResult> reply)
{
    if (email.isEmpty())
        return refuse(kEmailEmpty, std::move(reply));
    Json body = emailBody(email, 3);
    if (password)
        body["password"] = password->toStdString();
    if (verifyCode)
        body["verifyCode"] = verifyCode->toStdString();
    const QString path = QStringLiteral("/user/v1/node/login");
    qCInfo(lcAccount).noquote() << QStringLiteral("begin to login url: ") + urlOf(path).toString();
    Reply<UserLoginResult> answered(nullptr, [email, reply = std::move(reply)](auto response) {
        qCInfo(lcAccount).noquote() << QStringLiteral("login answered for ") + email;
        reply(std::move(response));
    });
    request<UserLoginResult>("POST", path, {}, &body, &AppLocalizations::loginError, &UserLoginResult::fromJson,
                             std::move(answered), password ? AtLock::Withdraw : AtLock::Send);
    wipeTexts(body);
}

void AccountService::sendRegisterVerifyCode(const QString& email, Reply<bool> reply)
{
    if (email.isEmpty())
        return refuse(kEmailEmpty, std::move(reply));
    const Json body = emailBody(email);
    request<bool>("POST", QStringLiteral("/user/v1/node/register/send-verify-code"), {}, &body,
                  &AppLocalizations::accountSendRegisterCodeError, &flagPayload, std::move(reply));
}

void AccountService::registerUser(const QString& email, const QString& password, const QString& confirmation,
                                  const QString& verifyCode, Reply<bool> reply)
{
    if (email.isEmpty())
        return refuse(kEmailEmpty, std::move(reply));
    if (password.isEmpty())
        return refuse(QStringLiteral("Password should not be empty"), std::move(reply));
    if (confirmation.isEmpty())
        return refuse(QStringLiteral("Password confirmation should not be empty"), std::move(reply));
    if (password != confirmation)
        return refuse(QStringLiteral("Passwords do not match"), std::move(reply));
    if (verifyCode.isEmpty())
        return refuse(QStringLiteral("Verification code should not be empty"), std::move(reply));
    Json body = emailBody(email, 4);
    body["passwordInput1"] = password.toStdString();
    body["passwordInput2"] = confirmation.toStdString();
    body["verifyCode"] = verifyCode.toStdString();
    request<bool>("POST", QStringLiteral("/user/v1/node/register"), {}, &body, &AppLocalizations::accountRegisterError,
                  &flagPayload, std::move(reply), AtLock::Withdraw);
    wipeTexts(body);
}

void AccountService::sendVerifyCode(const QString& email, Reply<bool> reply)
{
    if (email.isEmpty())
        return refuse(kEmailEmpty, std::move(reply));
    const Json body = emailBody(email);
    request<bool>("POST", QStringLiteral("/user/v1/node/send-verify-code"), {}, &body,
                  &AppLocalizations::accountSendCodeError, &flagPayload, std::move(reply));
}

void AccountService::getUserInfo(const QString& sessionKey, Reply<UserInfoPO> reply)
{
    if (sessionKey.isEmpty())
        return refuse(QStringLiteral("Session key should not be empty"), std::move(reply));
    request<UserInfoPO>("GET", QStringLiteral("/user/v1/node/get-user-info"),
                        {{"AuthorizationV2", sessionKey.toUtf8()}}, nullptr, &AppLocalizations::accountUserInfoError,
                        &UserInfoPO::fromJson, std::move(reply));
}

void AccountService::logout(const QString& sessionKey, Reply<bool> reply)
{
    QList<Header> headers;
    if (!sessionKey.isEmpty())
        headers.append({"AuthorizationV2", sessionKey.toUtf8()});
    request<bool>("POST", QStringLiteral("/user/v1/node/logout"), headers, nullptr,
                  &AppLocalizations::accountLogoutError, &flagPayload, std::move(reply));
}

void AccountService::validateWithServer(const QString& idToken, const QString& code, LoginPlatform platform,
                                        ProviderReply reply)
{
    Json body = objectWithRoom(4);
    body["idToken"] = idToken.toStdString();
    body["code"] = code.toStdString();
    body["clientPlatform"] = "MACOS";
    body["platform"] = wireName(platform).toStdString();
    send("POST", QStringLiteral("/user/v1/node/third-party-login"), {}, &body, AtLock::Send,
         [reply = std::move(reply)](const HttpAnswer& answer) {
             if (answer.httpStatus && *answer.httpStatus != 200) {
                 // The body of a refusal is not logged: an error page may echo the request's token.
                 qCInfo(lcAccount).noquote() << QStringLiteral("Server validation failed: %1 - %2 bytes")
                                                    .arg(*answer.httpStatus)
                                                    .arg(answer.body.size());
                 return reply(std::nullopt);
             }
             try {
                 auto response = BaseResponse<Account>::fromJson(parsedObject(answer), &Account::fromJson);
                 qCInfo(lcAccount).noquote() << QStringLiteral("Server response: status=%1, message=%2")
                                                    .arg(response.status)
                                                    .arg(response.message);
                 reply(std::move(response));
             } catch (const std::exception& error) {
                 qCInfo(lcAccount).noquote()
                     << QStringLiteral("Error validating with server: ") + QString::fromUtf8(error.what());
                 reply(std::nullopt);
             }
         });
    wipeTexts(body);
}

void AccountService::withdrawUnsentPasswords()
{
    // One that has gone out stays out: none of them needs a look at a later lock.
    for (const QPointer<HttpExchange>& exchange : std::exchange(passwordExchanges(), {})) {
        if (exchange)
            exchange->withdraw();
    }
}

void AccountService::setTimeout(std::chrono::milliseconds value)
{
    timeout() = value;
}
