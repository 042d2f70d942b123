#include "core/net/http_exchange.h"

#include "core/crypto/secure_bytes.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <http_parser.h>

namespace {

constexpr qint64 kReadChunkBytes = 64 * 1024;
constexpr int kStopParsing = -1;

HttpExchange* exchangeOf(http_parser* parser)
{
    return static_cast<HttpExchange*>(parser->data);
}

QByteArray hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return host;
}

QByteArray requestTarget(const QUrl& url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

} // namespace

HttpExchange::HttpExchange(Request request, Limits limits, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_limits(limits), m_socket(new QSslSocket(this)),
      m_parser(std::make_unique<http_parser>())
{
    http_parser_init(m_parser.get(), HTTP_RESPONSE);
    m_parser->data = this;

    // Every peer is addressed directly: no proxy gets to see a passcode or a password on its way.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kReadChunkBytes);
    connect(m_socket, &QSslSocket::connected, this, [this] {
        if (m_request.url.scheme() == QLatin1String("http"))
            sendRequest();
    });
    connect(m_socket, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
    connect(m_socket, &QSslSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(m_socket, &QSslSocket::disconnected, this, &HttpExchange::connectionEnded);
    connect(m_socket, &QSslSocket::errorOccurred, this, &HttpExchange::connectionEnded);

    // A coarse timer may fire up to a twentieth of its interval early; a deadline must never do so.
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(m_limits.deadline);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(Failure::TimedOut); });
}

HttpExchange::~HttpExchange()
{
    SecureBytes::clear(m_request.body);
}

void HttpExchange::start()
{
    const QUrl& url = m_request.url;
    const bool secure = url.scheme() == QLatin1String("https");
    if ((!secure && url.scheme() != QLatin1String("http")) || url.host().isEmpty() ||
        (secure && !QSslSocket::supportsSsl())) {
        QTimer::singleShot(0, this, [this] { finish(Failure::Unreachable); });
        return;
    }
    m_deadline.start();
    const auto port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (secure)
        m_socket->connectToHostEncrypted(url.host(), port);
    else
        m_socket->connectToHost(url.host(), port);
}

void HttpExchange::sendRequest()
{
    if (m_sent || m_finished)
        return;
    // From here on the peer may have read the request, so a close is never taken as leave to send it again.
    m_sent = true;
    QByteArray head = m_request.method + ' ' + requestTarget(m_request.url) +
                      " HTTP/1.1\r\nHost: " + hostHeader(m_request.url) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : std::as_const(m_request.headers))
        head += name + ": " + value + "\r\n";
    if (!m_request.body.isEmpty() || m_request.method == "POST")
        head += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    head += "\r\n";
    m_socket->write(head);
    m_socket->write(m_request.body);
    SecureBytes::clear(m_request.body);
}

void HttpExchange::readAvailable()
{
    while (!m_finished && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(kReadChunkBytes);
        parse(chunk.constData(), chunk.size());
    }
}

void HttpExchange::parse(const char* data, qsizetype size)
{
    if (size > 0)
        m_answerBegun = true;
    http_parser_execute(m_parser.get(), &parserSettings(), data, static_cast<size_t>(size));
    if (m_finished)
        return;
    if (m_complete)
        finish(Failure::None);
    else if (HTTP_PARSER_ERRNO(m_parser.get()) != HPE_OK)
        finish(Failure::Unreadable);
}

void HttpExchange::connectionEnded()
{
    if (m_finished)
        return;
    readAvailable();
    if (m_finished)
        return;
    // An answer without a length ends with the connection; the parser learns of the end this way.
    if (m_answerBegun)
        http_parser_execute(m_parser.get(), &parserSettings(), nullptr, 0);
    if (m_complete)
        finish(Failure::None);
    else
        finish(!m_sent ? Failure::Unreachable : m_answerBegun ? Failure::CutOff : Failure::ClosedBeforeAnswer);
}

int HttpExchange::headBytes(size_t length)
{
    m_headBytes += static_cast<qsizetype>(length);
    if (m_headBytes <= m_limits.maxHeadBytes)
        return 0;
    finish(Failure::TooLarge);
    return kStopParsing;
}

const http_parser_settings& HttpExchange::parserSettings()
{
    static const http_parser_settings settings = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_status = &HttpExchange::onHeadText;
        s.on_header_field = &HttpExchange::onHeadText;
        s.on_header_value = &HttpExchange::onHeadText;
        s.on_headers_complete = &HttpExchange::onHeadersComplete;
        s.on_body = &HttpExchange::onBody;
        s.on_message_complete = &HttpExchange::onMessageComplete;
        return s;
    }();
    return settings;
}

// Only the size of the head counts: no caller reads the answer's headers.
int HttpExchange::onHeadText(http_parser* parser, const char*, size_t length)
{
    return exchangeOf(parser)->headBytes(length);
}

int HttpExchange::onHeadersComplete(http_parser* parser)
{
    HttpExchange* self = exchangeOf(parser);
    self->m_status = static_cast<int>(parser->status_code);
    // An interim answer (100 Continue and the like) comes before the real one.
    self->m_interimAnswer = parser->status_code / 100 == 1;
    // http_parser marks an absent Content-Length with the largest value.
    const bool hasLength = parser->content_length != ULLONG_MAX;
    if (hasLength && parser->content_length > static_cast<quint64>(self->m_limits.maxBodyBytes)) {
        self->finish(Failure::TooLarge);
        return kStopParsing;
    }
    return 0;
}

int HttpExchange::onBody(http_parser* parser, const char* at, size_t length)
{
    HttpExchange* self = exchangeOf(parser);
    const auto size = static_cast<qsizetype>(length);
    if (self->m_body.size() + size > self->m_limits.maxBodyBytes) {
        self->finish(Failure::TooLarge);
        return kStopParsing;
    }
    self->m_body.append(at, size);
    return 0;
}

int HttpExchange::onMessageComplete(http_parser* parser)
{
    HttpExchange* self = exchangeOf(parser);
    if (self->m_interimAnswer) {
        self->m_interimAnswer = false;
        self->m_status = 0;
        self->m_headBytes = 0;
        return 0;
    }
    self->m_complete = true;
    return kStopParsing;
}

void HttpExchange::finish(Failure failure)
{
    if (m_finished)
        return;
    m_finished = true;
    m_failure = failure;
    m_deadline.stop();
    if (failure != Failure::None)
        m_body.clear();
    SecureBytes::clear(m_request.body);
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    emit finished();
}

QString HttpExchange::failureText(Failure failure, const QString& peer)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Unreachable:
        return QStringLiteral("the %1 could not be reached").arg(peer);
    case Failure::ClosedBeforeAnswer:
        return QStringLiteral("the %1 closed the connection before answering").arg(peer);
    case Failure::CutOff:
        return QStringLiteral("the connection to the %1 broke before its whole answer arrived").arg(peer);
    case Failure::TimedOut:
        return QStringLiteral("the %1 did not answer in time").arg(peer);
    case Failure::Unreadable:
        return QStringLiteral("the %1 sent an answer that is not HTTP").arg(peer);
    case Failure::TooLarge:
        return QStringLiteral("the %1 sent an answer larger than allowed").arg(peer);
    }
    return {};
}
