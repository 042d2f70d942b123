#include "core/account/loopback_redirect_listener.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

QByteArray page(const QString& text)
{
    const QString html =
        QStringLiteral("<!DOCTYPE html><html dir=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title>"
                       "</head><body><p>%3</p></body></html>")
            .arg(text.isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr"),
                 QCoreApplication::applicationName().toHtmlEscaped(), text.toHtmlEscaped());
    return html.toUtf8();
}

QByteArray response(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

LoopbackRedirectListener::LoopbackRedirectListener(Judge judge, QObject* parent)
    : QObject(parent), m_judge(std::move(judge))
{
    // Only this machine may deliver the code: the listener takes no connection from the network.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QUrl LoopbackRedirectListener::redirectUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

void LoopbackRedirectListener::close()
{
    m_server.close();
}

void LoopbackRedirectListener::serve(QTcpSocket* socket)
{
    // The socket lives on its own, so that a page written just before the sign-in ends reaches
    // the browser; it goes once the browser has it, or at its time limit.
    socket->setParent(nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kConnectionTimeLimit, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto received = std::make_shared<QByteArray>();
    const auto readHead = [this, socket, received] {
        *received += socket->read(kMaxHeadBytes + 1 - received->size());
        const qsizetype headEnd = received->indexOf("\r\n\r\n");
        if (headEnd < 0 && received->size() <= kMaxHeadBytes)
            return;
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (headEnd < 0) {
            socket->write(response("431 Request Header Fields Too Large", {}));
            socket->disconnectFromHost();
            return;
        }
        answer(socket, received->left(headEnd));
    };
    connect(socket, &QTcpSocket::readyRead, this, readHead);
    if (socket->bytesAvailable() > 0)
        readHead();
}

void LoopbackRedirectListener::answer(QTcpSocket* socket, const QByteArray& head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target = QUrl::fromEncoded(requestLine.value(1));
    if (requestLine.value(0) != "GET" || target.path() != QLatin1String("/")) {
        socket->write(response("404 Not Found", {}));
    } else {
        // The judge may end the sign-in and with it this listener; the socket stays.
        socket->write(response("200 OK", page(m_judge(QUrlQuery(target)))));
    }
    socket->disconnectFromHost();
}
