#include "core/net/http_exchange.h"

#include "app_localizations.h"
#include "core/crypto/secure_bytes.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <algorithm>

namespace {

constexpr qint64 kReadChunkBytes = 64 * 1024;
// The size from which a socket takes a byte array written whole by reference instead of copying it
// into its buffer.
constexpr qsizetype kSharedWriteBytes = 4096;

bool isJson(const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    return std::any_of(headers.cbegin(), headers.cend(), [](const auto& header) {
        return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0 &&
               header.second.startsWith("application/json");
    });
}

// The white space that makes a request of `head` (without its length), the length's line and `body`
// a shared write. JSON allows any amount of it after its value.
qsizetype paddingToShare(qsizetype head, qsizetype body)
{
    qsizetype padding = 0;
    for (;;) {
        const qsizetype length =
            qsizetype(sizeof "Content-Length: \r\n\r\n") - 1 + QByteArray::number(body + padding).size();
        const qsizetype missing = kSharedWriteBytes - (head + length + body + padding);
        if (missing <= 0)
            return padding;
        padding += missing;
    }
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
    : QObject(parent), m_request(std::move(request)), m_socket(new QSslSocket(this)),
      m_reader(limits.maxBodyBytes, limits.maxHeadBytes)
{
    // Every peer is addressed directly: no proxy gets to see a passcode or a password on its way.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kReadChunkBytes);
    connect(m_socket, &QSslSocket::connected, this, [this] {
        if (m_request.url.scheme() == QLatin1String("http"))
            sendRequest();
    });
    connect(m_socket, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &HttpExchange::wipeWireOnceEncrypted);
    connect(m_socket, &QSslSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(m_socket, &QSslSocket::disconnected, this, &HttpExchange::connectionEnded);
    connect(m_socket, &QSslSocket::errorOccurred, this, &HttpExchange::connectionEnded);

    // A coarse timer may fire up to a twentieth of its interval early; a deadline must never do so.
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(limits.deadline);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(Failure::TimedOut); });
}

HttpExchange::~HttpExchange()
{
    // The connection goes first, so that the request's text it may still hold is this exchange's
    // alone when it is wiped.
    disconnect(m_socket, nullptr, this, nullptr);
    delete m_socket;
    SecureBytes::clear(m_request.body);
    SecureBytes::clear(m_wire);
}

const QByteArray& HttpExchange::body() const
{
    static const QByteArray none;
    return m_failure == Failure::None ? m_reader.body() : none;
}

void HttpExchange::start()
{
    const QUrl& url = m_request.url;
    const bool secure = url.scheme() == QLatin1String("https");
    if ((!secure && url.scheme() != QLatin1String("http")) || url.host().isEmpty() ||
        (secure && !QSslSocket::supportsSsl())) {
        finish(Failure::Unreachable);
        return;
    }
    m_deadline.start();
    const auto port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (secure) {
        m_socket->connectToHostEncrypted(url.host(), port);
    } else {
        // Unbuffered, the connection hands what it is given to the system at once instead of
        // keeping a copy until it is sent, so the request's text stays nowhere but in the buffer
        // that sendRequest() wipes.
        m_socket->connectToHost(url.host(), port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
}

bool HttpExchange::withdraw()
{
    // Over TLS, a text the connection still holds has not been encrypted whole, so the peer cannot
    // have read all of it.
    if (m_finished || (m_sent && m_wire.isEmpty()))
        return false;
    finish(Failure::Withdrawn);
    return true;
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
    const bool secure = m_request.url.scheme() == QLatin1String("https");
    const qsizetype padding = secure && !m_request.body.isEmpty() && isJson(m_request.headers)
                                  ? paddingToShare(head.size(), m_request.body.size())
                                  : 0;
    if (!m_request.body.isEmpty() || m_request.method == "POST")
        head += "Content-Length: " + QByteArray::number(m_request.body.size() + padding) + "\r\n";
    head += "\r\n";
    // One text on the wire, wiped as soon as the socket has taken it: the answer may take as long as
    // the peer likes, and the body may hold a password that the lock must not leave in memory.
    QByteArray wire;
    wire.reserve(head.size() + m_request.body.size() + padding);
    wire += head;
    wire += m_request.body;
    wire.append(padding, ' ');
    SecureBytes::clear(m_request.body);
    if (!secure) {
        m_socket->write(wire.constData(), wire.size());
        SecureBytes::clear(wire);
        return;
    }
    // A TLS connection keeps the text it is given until it has encrypted it, and the buffer it copies
    // a short text into stays with it, unwiped, until the connection ends. An array of at least
    // kSharedWriteBytes it holds by reference instead, and lets go of once encrypted: the text is then
    // this exchange's alone and wiped here. A JSON body is padded to that size; other bodies hold no
    // password.
    m_wire = std::move(wire);
    m_socket->write(m_wire);
}

void HttpExchange::wipeWireOnceEncrypted()
{
    // Shared, the connection still holds the text, and a wipe would only wipe a copy of it.
    if (m_wire.isEmpty() || !m_wire.isDetached())
        return;
    SecureBytes::clear(m_wire);
    m_wire.clear();
}

void HttpExchange::readAvailable()
{
    // An unbuffered connection hears of the peer's close only from a read that finds it, and then
    // says so by no signal of its own.
    if (!drain())
        connectionEnded();
}

bool HttpExchange::drain()
{
    QByteArray chunk(kReadChunkBytes, Qt::Uninitialized);
    while (!m_finished) {
        const qint64 read = m_socket->read(chunk.data(), chunk.size());
        if (read <= 0)
            return read == 0;
        readerMoved(m_reader.read(QByteArrayView(chunk).first(read)));
    }
    return true;
}

void HttpExchange::readerMoved(HttpAnswerReader::State state)
{
    switch (state) {
    case HttpAnswerReader::State::Reading:
        return;
    case HttpAnswerReader::State::Complete:
        return finish(Failure::None);
    case HttpAnswerReader::State::Unreadable:
        return finish(Failure::Unreadable);
    case HttpAnswerReader::State::TooLarge:
        return finish(Failure::TooLarge);
    }
}

void HttpExchange::connectionEnded()
{
    if (m_finished)
        return;
    drain();
    if (m_finished)
        return;
    readerMoved(m_reader.end());
    if (!m_finished)
        finish(!m_sent ? Failure::Unreachable : m_reader.hasBegun() ? Failure::CutOff : Failure::ClosedBeforeAnswer);
}

void HttpExchange::finish(Failure failure)
{
    if (m_finished)
        return;
    m_finished = true;
    m_failure = failure;
    m_deadline.stop();
    SecureBytes::clear(m_request.body);
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    SecureBytes::clear(m_wire);
    // Queued, so that no caller hears of the end inside its own call to start() or inside a read.
    QMetaObject::invokeMethod(this, &HttpExchange::finished, Qt::QueuedConnection);
}

QString HttpExchange::failureText(Failure failure, Peer peer, const AppLocalizations& texts)
{
    const bool device = peer == Peer::Device;
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Unreachable:
        return device ? texts.netDeviceUnreachable() : texts.netServerUnreachable();
    case Failure::ClosedBeforeAnswer:
        return device ? texts.netDeviceClosedBeforeAnswer() : texts.netServerClosedBeforeAnswer();
    case Failure::CutOff:
        return device ? texts.netDeviceCutOff() : texts.netServerCutOff();
    case Failure::TimedOut:
        return device ? texts.netDeviceTimedOut() : texts.netServerTimedOut();
    case Failure::Unreadable:
        return device ? texts.netDeviceUnreadable() : texts.netServerUnreadable();
    case Failure::TooLarge:
        return device ? texts.netDeviceTooLarge() : texts.netServerTooLarge();
    case Failure::Withdrawn:
        return {};
    }
    return {};
}
