// What a peer on the local network sends to the sync server, fed to a connection in the pieces the
// fuzzer chooses: the connection answers in HTTP, and no head or body it hands on is over its
// limits.
#include "core/sync/http_connection.h"
#include "fuzz_support.h"

#include <QTcpSocket>

namespace {

constexpr qsizetype kMaxBodyBytes = 4096;

// A connected socket whose peer is the fuzzer's input; what the server writes is kept.
class FeedingSocket : public QTcpSocket
{
public:
    FeedingSocket()
    {
        setOpenMode(QIODevice::ReadWrite | QIODevice::Unbuffered);
        setSocketState(QAbstractSocket::ConnectedState);
    }

    void feed(const QByteArray& bytes)
    {
        m_input += bytes;
        emit readyRead();
    }

    qint64 bytesAvailable() const override { return m_input.size() - m_position; }

    QByteArray written;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 size = std::min<qint64>(maxSize, bytesAvailable());
        // Skipping reads into no buffer at all.
        if (data)
            std::memcpy(data, m_input.constData() + m_position, static_cast<std::size_t>(size));
        m_position += size;
        return size;
    }

    qint64 writeData(const char* data, qint64 size) override
    {
        written.append(data, size);
        return size;
    }

private:
    QByteArray m_input;
    qsizetype m_position = 0;
};

class CheckingRoutes : public HttpRoutes
{
public:
    explicit CheckingRoutes(const HttpServerLimits& limits) : m_limits(limits) {}

    HttpBodyPlan plan(const HttpRequestHead& head) override
    {
        qsizetype headBytes = head.method.size() + head.path.size();
        for (auto header = head.headers.cbegin(); header != head.headers.cend(); ++header)
            headBytes += header.key().size() + header.value().size();
        FuzzSupport::require(headBytes <= m_limits.maxHeadBytes, "no head over its limit is handed on");
        FuzzSupport::require(!head.path.contains('?'), "the path comes without its query");
        if (head.method == "GET")
            return HttpBodyPlan{HttpResponse{404, {}, {}, {}}, 0, 413};
        return HttpBodyPlan{std::nullopt, kMaxBodyBytes, 413};
    }

    HttpResponse answer(const HttpRequestHead&, const QByteArray& body) override
    {
        FuzzSupport::require(body.size() <= kMaxBodyBytes, "no body over its limit is handed on");
        return HttpResponse{200, "text/plain", "ok", {}};
    }

private:
    HttpServerLimits m_limits;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    HttpServerLimits limits;
    limits.maxHeadBytes = 1024;
    limits.maxDiscardedBodyBytes = 8192;
    CheckingRoutes routes(limits);
    auto* socket = new FeedingSocket;
    auto* connection = new HttpConnection(socket, routes, limits, nullptr);

    // The first byte cuts the rest into pieces, as the network would deliver it.
    const std::size_t piece = 1 + data[0] % 64;
    const QByteArray input = FuzzSupport::bytesOf(data + 1, size - 1);
    for (qsizetype at = 0; at < input.size(); at += qsizetype(piece))
        socket->feed(input.mid(at, qsizetype(piece)));

    FuzzSupport::require(socket->written.isEmpty() || socket->written.startsWith("HTTP/1.1 "),
                         "the server answers in HTTP");
    connection->abort();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
