/*
 * Runs a Google sign-in through the system browser and a loopback redirect, with a random state
 * and an S256 code challenge. signIn opens the listener, builds the authorization address and
 * hands it to the browser callback. The listener passes the browser's return to judgeReturn, which
 * either ends the flow or calls requestToken to trade the code and the verifier for tokens.
 * tokenAnswered reads that answer and takes the e-mail and name from the identity token. Every
 * outcome goes through finish: it tears down the per-flow QObject, which owns the listener, the
 * timer and the exchange, and answers the stored reply.
 */
#include "core/account/google_loopback_sign_in.h"

#include "app_localizations.h"
#include "build_settings.h"
#include "core/account/loopback_redirect_listener.h"
#include "core/crypto/secure_bytes.h"
#include "core/l10n/localizations_holder.h"
#include "core/net/http_exchange.h"
#include "core/text/bounded_json.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

namespace {

using UnorderedJson = nlohmann::json;

// A token answer is a few kilobytes, most of it the identity token.
constexpr qsizetype kMaxTokenAnswerBytes = 64 * 1024;

// Unpadded base64url, so 32 bytes give 43 characters and 16 bytes give 22, all of them safe in a
// URL.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomToken(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return base64Url(random);
}

// Gives empty both when the key is missing and when its value is not a string, so callers cannot
// tell these cases apart.
QString textMember(const UnorderedJson& json, const char* key)
{
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The claims of the identity token. Its signature is the server's to check, which receives it.
struct IdentityClaims
{
    QString email;
    QString name;
};

// Reads only the middle segment of a token with exactly three dot-separated parts. Any other
// shape, or a payload that does not parse to an object, gives empty claims rather than an error.
IdentityClaims claimsOf(const QString& idToken)
{
    const QList<QStringView> parts = QStringView(idToken).split(u'.');
    if (parts.size() != 3)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    const UnorderedJson json = BoundedJson::parse<UnorderedJson>(payload);
    if (!json.is_object())
        return {};
    return {textMember(json, "email"), textMember(json, "name")};
}

SignInResult failure(SignInResult::Status status, SignInResult::Reason reason, const QString& message)
{
    SignInResult result;
    result.status = status;
    result.reason = reason;
    result.errorMessage = message;
    return result;
}

// For failures Google words itself; its text is passed on as it came.
SignInResult providerFailure(SignInResult::Status status, const QString& words)
{
    return failure(status, SignInResult::Reason::ProviderWords, words);
}

// A query or a form: each value percent-encoded but for the unreserved characters, so that no
// value is read as a delimiter or a plus sign as a space.
QByteArray formOf(const QList<std::pair<QByteArray, QString>>& fields)
{
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        // Only letters, digits and -._~ stay as they are, so "a b&c" becomes "a%20b%26c". Names
        // are written unencoded.
        form += name + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

} // namespace

// Outside test mode the variables are never read. In test mode a variable that is unset or empty
// still falls back to the built-in address.
GoogleLoopbackSignIn::Endpoints GoogleLoopbackSignIn::googleEndpoints()
{
    // A test run may send the whole flow to an authorization server of its own; nothing else may.
    const bool testRun = qEnvironmentVariable("QUILLBOX_TEST_MODE") == QLatin1String("true");
    const auto address = [testRun](const char* variable, const char* built) {
        const QString overridden = testRun ? qEnvironmentVariable(variable) : QString();
        return QUrl(overridden.isEmpty() ? QString::fromUtf8(built) : overridden);
    };
    return {address("QUILLBOX_GOOGLE_AUTHORIZATION_URL", BuildSettings::kGoogleAuthorizationUrl),
            address("QUILLBOX_GOOGLE_TOKEN_URL", BuildSettings::kGoogleTokenUrl)};
}

GoogleLoopbackSignIn::GoogleLoopbackSignIn(QString clientId, QString clientSecret, OpenBrowser openBrowser,
                                           Endpoints endpoints, std::chrono::milliseconds timeLimit,
                                           std::chrono::milliseconds tokenDeadline)
    : m_clientId(std::move(clientId)), m_clientSecret(std::move(clientSecret)), m_openBrowser(std::move(openBrowser)),
      m_endpoints(std::move(endpoints)), m_timeLimit(timeLimit), m_tokenDeadline(tokenDeadline)
{
}

// Deleting the flow object also deletes its listener, timer and any running exchange. No reply is
// sent from here.
GoogleLoopbackSignIn::~GoogleLoopbackSignIn()
{
    delete m_flow;
    SecureBytes::clear(m_verifier);
}

bool GoogleLoopbackSignIn::isAvailable() const
{
    return !m_clientId.isEmpty();
}

void GoogleLoopbackSignIn::signOut() {}

// Does nothing when no flow is running, because finish returns early without one.
void GoogleLoopbackSignIn::cancel()
{
    finish(failure(SignInResult::Status::Cancelled, SignInResult::Reason::CancelledByUser,
                   QStringLiteral("the sign-in was cancelled")));
}

void GoogleLoopbackSignIn::signIn(AsyncReply<SignInResult> reply)
{
    if (!isAvailable()) {
        reply(failure(SignInResult::Status::NotAvailable, SignInResult::Reason::NotConfigured,
                      QStringLiteral("no Google client identifier is configured")));
        return;
    }
    // One flow at a time: m_flow stays set until finish clears it, so a second call is answered at
    // once and leaves the first flow running.
    if (m_flow) {
        reply(failure(SignInResult::Status::Failed, SignInResult::Reason::AlreadyRunning,
                      QStringLiteral("a Google sign-in is already running")));
        return;
    }

    // When the listener cannot listen, the flow object is deleted right away and no member is
    // touched, so the object stays idle.
    auto* flow = new QObject;
    auto* listener = new LoopbackRedirectListener([this](const QUrlQuery& query) { return judgeReturn(query); }, flow);
    if (!listener->isListening()) {
        delete flow;
        reply(failure(SignInResult::Status::Failed, SignInResult::Reason::ListenerUnavailable,
                      QStringLiteral("the redirect listener could not be opened")));
        return;
    }
    m_flow = flow;
    m_listener = listener;
    m_reply = std::move(reply);
    m_awaitingBrowser = true;
    m_state = QString::fromLatin1(randomToken(16));
    // Wipes a verifier left from an earlier flow before it is replaced.
    SecureBytes::clear(m_verifier);
    m_verifier = randomToken(32);

    // A browser tab the user closed never comes back; the flow ends after the time limit.
    m_browserTimeLimit = new QTimer(flow);
    m_browserTimeLimit->setSingleShot(true);
    m_browserTimeLimit->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_browserTimeLimit, &QTimer::timeout, flow, [this] {
        finish(failure(SignInResult::Status::Failed, SignInResult::Reason::TimedOut,
                       QStringLiteral("the sign-in was not completed in time")));
    });
    m_browserTimeLimit->start(m_timeLimit);

    m_redirectUrl = listener->redirectUrl();
    // The query carries the loopback redirect, the state to match on return and the SHA-256
    // challenge. The verifier itself leaves only in the token request.
    QUrl authorization = m_endpoints.authorization;
    authorization.setQuery(QString::fromLatin1(formOf({
        {"response_type", QStringLiteral("code")},
        {"client_id", m_clientId},
        {"redirect_uri", m_redirectUrl.toString()},
        {"scope", QStringLiteral("openid email profile")},
        {"state", m_state},
        {"code_challenge",
         QString::fromLatin1(base64Url(QCryptographicHash::hash(m_verifier, QCryptographicHash::Sha256)))},
        {"code_challenge_method", QStringLiteral("S256")},
    })));
    // Called last, once every member that judgeReturn and requestToken read has been set.
    m_openBrowser(authorization);
}

// Returns the text the listener shows on the browser page. The token step starts only for a return
// whose state matches and that holds a code and no error; every other return ends the flow.
QString GoogleLoopbackSignIn::judgeReturn(const QUrlQuery& query)
{
    const AppLocalizations& texts = LocalizationsHolder::of(nullptr);
    // A return that arrives after the browser step has ended, such as a second request, changes
    // nothing and gets the failure page.
    if (!m_awaitingBrowser)
        return texts.googleSignInPageFailed();
    const auto value = [&query](const char* key) {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const QString code = value("code");
    // A missing state counts as a mismatch. This check runs before the error check, so an error
    // that does not carry this state is reported as another sign-in's answer and not in Google's
    // words.
    if (!query.hasQueryItem(QStringLiteral("state")) || value("state") != m_state) {
        finish(failure(SignInResult::Status::Failed, SignInResult::Reason::AnswerOfAnotherSignIn,
                       QStringLiteral("the browser's answer does not belong to this sign-in")));
    } else if (query.hasQueryItem(QStringLiteral("error"))) {
        const QString error = value("error");
        const QString description = value("error_description");
        // access_denied ends as Cancelled. Any other error shows its description, or the bare
        // error code when there is no description.
        finish(error == QLatin1String("access_denied")
                   ? providerFailure(SignInResult::Status::Cancelled, error)
                   : providerFailure(SignInResult::Status::Failed, description.isEmpty() ? error : description));
    } else if (code.isEmpty()) {
        finish(failure(SignInResult::Status::Failed, SignInResult::Reason::NoAuthorizationCode,
                       QStringLiteral("the browser's answer holds no authorization code")));
    } else {
        requestToken(code);
        return texts.googleSignInPageReceived();
    }
    return texts.googleSignInPageFailed();
}

// m_awaitingBrowser is cleared first, so any later browser return is turned away in judgeReturn
// and this step runs at most once per flow.
void GoogleLoopbackSignIn::requestToken(const QString& code)
{
    // The browser's part is done: the listener takes no more, and the token step has its own deadline.
    m_awaitingBrowser = false;
    m_browserTimeLimit->stop();
    m_listener->close();

    QList<std::pair<QByteArray, QString>> fields;
    fields.append({"grant_type", QStringLiteral("authorization_code")});
    fields.append({"code", code});
    fields.append({"redirect_uri", m_redirectUrl.toString()});
    fields.append({"client_id", m_clientId});
    if (!m_clientSecret.isEmpty())
        fields.append({"client_secret", m_clientSecret});
    // The verifier whose hash was sent as the challenge in signIn. The token endpoint checks the
    // code against it.
    fields.append({"code_verifier", QString::fromLatin1(m_verifier)});
    HttpExchange::Request request{
        "POST",
        m_endpoints.token,
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
        formOf(fields),
    };
    // Parented to the flow, so finish or the destructor also removes an exchange that is still
    // running.
    auto* exchange = new HttpExchange(std::move(request), {m_tokenDeadline, kMaxTokenAnswerBytes}, m_flow);
    QObject::connect(exchange, &HttpExchange::finished, exchange, [this, exchange] { tokenAnswered(*exchange); });
    exchange->start();
}

void GoogleLoopbackSignIn::tokenAnswered(const HttpExchange& exchange)
{
    const AppLocalizations& texts = LocalizationsHolder::of(nullptr);
    if (exchange.failure() != HttpExchange::Failure::None) {
        return finish(
            providerFailure(SignInResult::Status::Failed,
                            HttpExchange::failureText(exchange.failure(), HttpExchange::Peer::Server, texts)));
    }
    const UnorderedJson answer = BoundedJson::parse<UnorderedJson>(exchange.body());
    const int status = exchange.status();
    // The description comes before the error code, and the error code before the generic text. For
    // example, {"error":"invalid_grant"} alone yields "invalid_grant".
    if (status < 200 || status > 299) {
        // Google names what it refused; a redirect or any other answer is no token step at all.
        const QString error = answer.is_object() ? textMember(answer, "error") : QString();
        const QString description = answer.is_object() ? textMember(answer, "error_description") : QString();
        return finish(providerFailure(SignInResult::Status::Failed, !description.isEmpty() ? description
                                                                    : !error.isEmpty()
                                                                        ? error
                                                                        : texts.googleTokenRequestFailed()));
    }
    // The access token is only checked to be present. The result carries the identity token and
    // its claims, and the identity token may be empty.
    if (!answer.is_object() || textMember(answer, "access_token").isEmpty())
        return finish(failure(SignInResult::Status::Failed, SignInResult::Reason::NoAccessToken,
                              QStringLiteral("the token answer holds no access token")));
    SignInResult result;
    result.status = SignInResult::Status::Success;
    result.idToken = textMember(answer, "id_token");
    const IdentityClaims claims = claimsOf(result.idToken);
    result.email = claims.email;
    result.displayName = claims.name;
    finish(result);
}

void GoogleLoopbackSignIn::finish(const SignInResult& result)
{
    // Without a flow there is nothing to answer: a cancel while idle, or a second outcome for an
    // ended flow, stops here.
    if (!m_flow)
        return;
    // The listener stops taking connections at once; the flow goes later, as this may run inside
    // one of its own handlers.
    m_listener->close();
    m_flow->deleteLater();
    m_flow.clear();
    m_listener = nullptr;
    m_browserTimeLimit = nullptr;
    m_awaitingBrowser = false;
    SecureBytes::clear(m_verifier);
    // The reply is moved out and the object is already idle before the reply runs, so a reply that
    // starts a new sign-in is not turned away as already running.
    AsyncReply<SignInResult> reply = std::move(m_reply);
    m_reply = {};
    reply(result);
}
