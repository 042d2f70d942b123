/*
 * Builds the two loopback peers the header describes from raw POSIX sockets: a listener bound to a
 * port the kernel picks and, for held connections, a non-blocking client of its own that takes the
 * listener's one queue place and is never accepted.
 */
#include "unanswering_peer.h"

#include <QtGlobal>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

UnansweringPeer::UnansweringPeer(Holding holding)
{
    // Port 0 lets the kernel pick a free port, which getsockname below reads back into the same
    // address.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A queue of no length still takes one connection, which the filler below is.
    const int queue = holding == Holding::Connection ? 0 : 8;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, queue) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("no loopback port to listen on");
    m_port = ntohs(address.sin_port);
    if (holding == Holding::Answer)
        return;

    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in peer = loopback(m_port);
    if (m_filler < 0 ||
        (::connect(m_filler, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS))
        qFatal("the peer's queue could not be filled");
    // The filler takes its queue place only once its handshake completes, so the constructor waits
    // up to 5 seconds for it to become writable before any later connect can find the queue full.
    pollfd connected{m_filler, POLLOUT, 0};
    if (::poll(&connected, 1, 5000) != 1)
        qFatal("the peer's queue could not be filled");
}

UnansweringPeer::~UnansweringPeer()
{
    if (m_filler >= 0)
        ::close(m_filler);
    ::close(m_listener);
}

QString UnansweringPeer::baseUrl(const QString& scheme) const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port);
}
