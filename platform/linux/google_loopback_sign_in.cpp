#include "platform/linux/google_loopback_sign_in.h"

#include "build_settings.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace {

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

// The claims of the identity token. Its signature is the server's to check, which receives it.
struct IdentityClaims
{
    QString email;
    QString name;
};

IdentityClaims claimsOf(const QString& idToken)
{
    const QList<QStringView> parts = QStringView(idToken).split(u'.');
    if (parts.size() != 3)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    const auto json = nlohmann::json::parse(payload.constData(), payload.constData() + payload.size(), nullptr, false);
    if (!json.is_object())
        return {};
    const auto text = [&json](const char* key) {
        const auto found = json.find(key);
        return found != json.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                         : QString();
    };
    return {text("email"), text("name")};
}

SignInResult failure(SignInResult::Status status, const QString& message)
{
    SignInResult result;
    result.status = status;
    result.errorMessage = message;
    return result;
}

} // namespace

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
                                           Endpoints endpoints, std::chrono::milliseconds timeLimit)
    : m_clientId(std::move(clientId)), m_clientSecret(std::move(clientSecret)), m_openBrowser(std::move(openBrowser)),
      m_endpoints(std::move(endpoints)), m_timeLimit(timeLimit)
{
}

GoogleLoopbackSignIn::~GoogleLoopbackSignIn()
{
    delete m_flow;
}

bool GoogleLoopbackSignIn::isAvailable() const
{
    return !m_clientId.isEmpty();
}

void GoogleLoopbackSignIn::signOut() {}

void GoogleLoopbackSignIn::signIn(AsyncReply<SignInResult> reply)
{
    if (!isAvailable()) {
        reply(failure(SignInResult::Status::NotAvailable, QStringLiteral("no Google client identifier is configured")));
        return;
    }
    if (m_flow) {
        reply(failure(SignInResult::Status::Failed, QStringLiteral("a Google sign-in is already running")));
        return;
    }

    auto* flow = new QOAuth2AuthorizationCodeFlow;
    // Only this machine may deliver the code: the listener takes no connection from the network.
    auto* listener = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, flow);
    if (!listener->isListening()) {
        delete flow;
        reply(failure(SignInResult::Status::Failed, QStringLiteral("the redirect listener could not be opened")));
        return;
    }
    m_flow = flow;
    m_reply = std::move(reply);
    const QString state = QString::fromLatin1(randomToken(16));
    // Heard before the flow hears it. The flow would ignore a redirect that does not answer this
    // request in silence and keep waiting; the user is told at once instead, and the listener goes.
    QObject::connect(listener, &QAbstractOAuthReplyHandler::callbackReceived, flow,
                     [this, state](const QVariantMap& values) {
                         if (values.value(QStringLiteral("state")).toString() != state)
                             finish(failure(SignInResult::Status::Failed,
                                            QStringLiteral("the browser's answer does not belong to this sign-in")));
                         else if (!values.contains(QStringLiteral("error")) &&
                                  values.value(QStringLiteral("code")).toString().isEmpty())
                             finish(failure(SignInResult::Status::Failed,
                                            QStringLiteral("the browser's answer holds no authorization code")));
                     });
    // The flow of this Qt version only logs a token step that fails (a refused grant, a server
    // error, an answer without a token) and would wait for the time limit; it ends here instead.
    QObject::connect(listener, &QAbstractOAuthReplyHandler::tokensReceived, flow, [this](const QVariantMap& tokens) {
        if (tokens.value(QStringLiteral("access_token")).toString().isEmpty())
            finish(failure(SignInResult::Status::Failed, QStringLiteral("the token answer holds no access token")));
    });
    auto* network = new QNetworkAccessManager(flow);
    QObject::connect(network, &QNetworkAccessManager::finished, flow, [this](QNetworkReply* tokenReply) {
        if (tokenReply->error() != QNetworkReply::NoError)
            finish(failure(SignInResult::Status::Failed, QStringLiteral("the token request failed")));
    });
    flow->setNetworkAccessManager(network);
    flow->setReplyHandler(listener);
    flow->setAuthorizationUrl(m_endpoints.authorization);
    flow->setAccessTokenUrl(m_endpoints.token);
    flow->setClientIdentifier(m_clientId);
    if (!m_clientSecret.isEmpty())
        flow->setClientIdentifierSharedKey(m_clientSecret);
    flow->setScope(QStringLiteral("openid email profile"));
    flow->setState(state);

    const QByteArray verifier = randomToken(32);
    const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    flow->setModifyParametersFunction(
        [verifier, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                // The listener hands the code on still percent-encoded; the token endpoint wants it as issued.
                const QString code = parameters->value(QStringLiteral("code")).toString();
                parameters->replace(QStringLiteral("code"), QUrl::fromPercentEncoding(code.toLatin1()));
                parameters->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
            }
        });

    QObject::connect(flow, &QAbstractOAuth::authorizeWithBrowser, flow,
                     [this](const QUrl& url) { m_openBrowser(url); });
    QObject::connect(flow, &QAbstractOAuth::granted, flow, [this, flow] {
        SignInResult result;
        result.status = SignInResult::Status::Success;
        result.idToken = flow->extraTokens().value(QStringLiteral("id_token")).toString();
        const IdentityClaims claims = claimsOf(result.idToken);
        result.email = claims.email;
        result.displayName = claims.name;
        finish(result);
    });
    QObject::connect(flow, &QAbstractOAuth2::error, flow, [this](const QString& error, const QString& description) {
        finish(error == QLatin1String("access_denied")
                   ? failure(SignInResult::Status::Cancelled, error)
                   : failure(SignInResult::Status::Failed, description.isEmpty() ? error : description));
    });
    QObject::connect(flow, &QAbstractOAuth::requestFailed, flow, [this] {
        finish(failure(SignInResult::Status::Failed, QStringLiteral("the token request failed")));
    });
    // A browser tab the user closed never answers; the flow ends after the time limit.
    QTimer::singleShot(m_timeLimit, Qt::PreciseTimer, flow, [this] {
        finish(failure(SignInResult::Status::Cancelled, QStringLiteral("the sign-in was not completed in time")));
    });
    flow->grant();
}

void GoogleLoopbackSignIn::finish(const SignInResult& result)
{
    if (!m_flow)
        return;
    // The listener stops taking connections at once; the flow goes later, as this may run inside
    // one of its own signals.
    if (auto* listener = qobject_cast<QOAuthHttpServerReplyHandler*>(m_flow->replyHandler()))
        listener->close();
    m_flow->deleteLater();
    m_flow.clear();
    AsyncReply<SignInResult> reply = std::move(m_reply);
    m_reply = {};
    reply(result);
}
