#include "core/sync/http_connection.h"

#include "core/crypto/secure_bytes.h"

#include <QTcpSocket>

namespace {

// The socket's own buffer is bounded too, so a flood waits in the kernel rather than in memory.
constexpr qint64 kConnectionReadChunkBytes = 64 * 1024;
// Every header line costs its separators as well, so a head of many empty headers is bounded too.
constexpr size_t kHeaderLineOverhead = 4;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

HttpConnection* connectionOf(http_parser* parser)
{
    return static_cast<HttpConnection*>(parser->data);
}

// Stops the parser from within a callback; the connection is closing by then.
constexpr int kStopParsingRequest = -1;

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, HttpRoutes& routes, const HttpServerLimits& limits, QObject* parent)
    : QObject(parent), m_socket(socket), m_routes(routes), m_limits(limits)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kConnectionReadChunkBytes);
    http_parser_init(&m_parser, HTTP_REQUEST);
    m_parser.data = this;

    m_headTimer.setSingleShot(true);
    m_headTimer.setInterval(m_limits.headTimeout);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(m_limits.idleTimeout);
    connect(&m_headTimer, &QTimer::timeout, this, &HttpConnection::abort);
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnection::abort);
    // A connection that never sends a byte is held no longer than one that sends half a head.
    m_headTimer.start();
    m_idleTimer.start();

    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        m_idleTimer.start();
        if (m_socket->bytesToWrite() > 0)
            return;
        runAfterSent();
        if (!m_finished)
            resumeReading();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            finish();
    });
}

HttpConnection::~HttpConnection()
{
    SecureBytes::clear(m_body);
}

void HttpConnection::abort()
{
    m_closing = true;
    m_afterSent.clear();
    m_socket->abort();
    finish();
}

void HttpConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_closing = true;
    m_headTimer.stop();
    m_idleTimer.stop();
    runAfterSent();
    emit closed();
    deleteLater();
}

const http_parser_settings& HttpConnection::parserSettings()
{
    static const http_parser_settings settings = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_message_begin = &HttpConnection::onMessageBegin;
        s.on_url = &HttpConnection::onUrl;
        s.on_header_field = &HttpConnection::onHeaderField;
        s.on_header_value = &HttpConnection::onHeaderValue;
        s.on_headers_complete = &HttpConnection::onHeadersComplete;
        s.on_body = &HttpConnection::onBody;
        s.on_message_complete = &HttpConnection::onMessageComplete;
        return s;
    }();
    return settings;
}

void HttpConnection::readAvailable()
{
    m_idleTimer.start();
    while (!m_answerPending && m_socket->bytesAvailable() > 0) {
        if (m_closing) {
            m_socket->skip(m_socket->bytesAvailable());
            continue;
        }
        // What has arrived, up to the chunk size: a peek of the whole chunk size allocates all of it
        // for every few bytes a peer sends.
        const QByteArray chunk = m_socket->peek(std::min(m_socket->bytesAvailable(), kConnectionReadChunkBytes));
        const size_t parsed =
            http_parser_execute(&m_parser, &parserSettings(), chunk.constData(), static_cast<size_t>(chunk.size()));
        if (m_finished)
            return;
        if (!m_answerPending && HTTP_PARSER_ERRNO(&m_parser) != HPE_OK)
            refuse(400);
        if (m_answerPending) {
            // The request's last byte stays in the socket's buffer, which may hold no more, so
            // the socket reads nothing further until the answer is out. A peer that has closed
            // its side after the request would otherwise be seen gone, and Qt would drop the
            // part of the answer not yet written.
            m_socket->skip(static_cast<qint64>(std::max<size_t>(parsed, 1)) - 1);
            m_socket->setReadBufferSize(1);
            return;
        }
        m_socket->skip(static_cast<qint64>(parsed));
    }
}

void HttpConnection::resumeReading()
{
    if (!m_answerPending)
        return;
    m_answerPending = false;
    m_socket->skip(1);
    m_socket->setReadBufferSize(kConnectionReadChunkBytes);
    if (HTTP_PARSER_ERRNO(&m_parser) == HPE_PAUSED)
        http_parser_pause(&m_parser, 0);
    readAvailable();
}

void HttpConnection::resetRequest()
{
    m_head = {};
    m_url.clear();
    m_field.clear();
    m_value.clear();
    m_inValue = false;
    m_headBytes = 0;
    m_plan = {};
    SecureBytes::clear(m_body);
    m_body.clear();
    m_discardedBytes = 0;
}

int HttpConnection::onMessageBegin(http_parser* parser)
{
    HttpConnection* self = connectionOf(parser);
    self->resetRequest();
    // The first head is timed from the connection, and its first byte buys no more time; a later
    // one from its own first byte, as a kept-alive connection may wait idle in between.
    if (!self->m_headTimer.isActive())
        self->m_headTimer.start();
    return 0;
}

bool HttpConnection::countHeadBytes(size_t length)
{
    m_headBytes += static_cast<qsizetype>(length);
    if (m_headBytes <= m_limits.maxHeadBytes)
        return true;
    refuse(431);
    return false;
}

int HttpConnection::onUrl(http_parser* parser, const char* at, size_t length)
{
    HttpConnection* self = connectionOf(parser);
    if (!self->countHeadBytes(length))
        return kStopParsingRequest;
    self->m_url.append(at, static_cast<qsizetype>(length));
    return 0;
}

int HttpConnection::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    HttpConnection* self = connectionOf(parser);
    if (self->m_inValue)
        self->commitHeader();
    if (!self->countHeadBytes(length + (self->m_field.isEmpty() ? kHeaderLineOverhead : 0)))
        return kStopParsingRequest;
    self->m_field.append(at, static_cast<qsizetype>(length));
    return 0;
}

int HttpConnection::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    HttpConnection* self = connectionOf(parser);
    if (!self->countHeadBytes(length))
        return kStopParsingRequest;
    self->m_inValue = true;
    self->m_value.append(at, static_cast<qsizetype>(length));
    return 0;
}

void HttpConnection::commitHeader()
{
    const QByteArray name = m_field.toLower();
    if (!m_head.headers.contains(name))
        m_head.headers.insert(name, m_value.trimmed());
    m_field.clear();
    m_value.clear();
    m_inValue = false;
}

int HttpConnection::onHeadersComplete(http_parser* parser)
{
    return connectionOf(parser)->headersComplete();
}

int HttpConnection::headersComplete()
{
    if (!m_field.isEmpty())
        commitHeader();
    m_headTimer.stop();
    if (m_parser.http_major != 1 || m_parser.http_minor > 1) {
        refuse(505);
        return kStopParsingRequest;
    }
    m_head.method = http_method_str(static_cast<http_method>(m_parser.method));
    const qsizetype queryStart = m_url.indexOf('?');
    m_head.path = queryStart < 0 ? m_url : m_url.left(queryStart);

    const bool chunked = (m_parser.flags & F_CHUNKED) != 0;
    // http_parser marks an absent Content-Length with the largest value.
    const bool hasLength = m_parser.content_length != ULLONG_MAX;
    const quint64 declaredLength = hasLength ? m_parser.content_length : 0;
    const bool hasBody = chunked || declaredLength > 0;
    const bool expectsContinue = m_head.header("expect").value_or(QByteArray()).toLower() == "100-continue";

    m_plan = m_routes.plan(m_head);
    if (m_plan.answerNow) {
        // The peer waits for leave to send the body, or announces more than is worth reading:
        // answer at once and close instead of reading it.
        if (hasBody && (expectsContinue || declaredLength > static_cast<quint64>(m_limits.maxDiscardedBodyBytes))) {
            refuse(std::move(*m_plan.answerNow));
            return kStopParsingRequest;
        }
        return 0;
    }
    if (declaredLength > static_cast<quint64>(m_plan.maxBodyBytes)) {
        refuse(m_plan.tooLargeStatus);
        return kStopParsingRequest;
    }
    if (hasBody && expectsContinue)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return 0;
}

int HttpConnection::onBody(http_parser* parser, const char* at, size_t length)
{
    return connectionOf(parser)->body(at, length);
}

int HttpConnection::body(const char* at, size_t length)
{
    const auto size = static_cast<qsizetype>(length);
    if (m_plan.answerNow) {
        m_discardedBytes += size;
        if (m_discardedBytes > m_limits.maxDiscardedBodyBytes) {
            refuse(std::move(*m_plan.answerNow));
            return kStopParsingRequest;
        }
        return 0;
    }
    if (m_body.size() + size > m_plan.maxBodyBytes) {
        refuse(m_plan.tooLargeStatus);
        return kStopParsingRequest;
    }
    m_body.append(at, size);
    return 0;
}

int HttpConnection::onMessageComplete(http_parser* parser)
{
    return connectionOf(parser)->messageComplete();
}

int HttpConnection::messageComplete()
{
    HttpResponse response = m_plan.answerNow ? std::move(*m_plan.answerNow) : m_routes.answer(m_head, m_body);
    SecureBytes::clear(m_body);
    m_body.clear();
    const bool keepAlive = http_should_keep_alive(&m_parser) != 0;
    send(std::move(response), !keepAlive);
    return m_closing ? kStopParsingRequest : 0;
}

void HttpConnection::refuse(int status)
{
    refuse(HttpResponse{status, {}, {}, {}});
}

void HttpConnection::refuse(HttpResponse response)
{
    send(std::move(response), true);
}

void HttpConnection::send(HttpResponse response, bool close)
{
    if (m_closing)
        return;
    QByteArray message = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                         "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.contentType.isEmpty())
        message += "Content-Type: " + response.contentType + "\r\n";
    if (close)
        message += "Connection: close\r\n";
    message += "\r\n";
    message += response.body;
    if (response.afterSent)
        m_afterSent.append(std::move(response.afterSent));
    m_socket->write(message);
    // One answer at a time: the parser waits until this one is out (resumeReading).
    m_answerPending = true;
    if (HTTP_PARSER_ERRNO(&m_parser) == HPE_OK)
        http_parser_pause(&m_parser, 1);
    if (close) {
        m_closing = true;
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::runAfterSent()
{
    const QList<std::function<void()>> pending = std::exchange(m_afterSent, {});
    for (const auto& action : pending)
        action();
}
