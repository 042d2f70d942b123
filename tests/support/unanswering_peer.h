#pragma once

#include <QString>

// A peer on loopback that never says a word, for a request that must wait before it is sent. With
// its connections held back, its queue of connections is full, so the kernel drops every handshake
// and a connect to it neither completes nor fails. With its answer held back, connections complete
// and nothing on them is ever read or answered, so a TLS handshake with it waits for good.
class UnansweringPeer
{
public:
    enum class Holding { Connection, Answer };

    explicit UnansweringPeer(Holding holding);
    ~UnansweringPeer();
    UnansweringPeer(const UnansweringPeer&) = delete;
    UnansweringPeer& operator=(const UnansweringPeer&) = delete;

    // "http://127.0.0.1:port" or "https://...", as `scheme` says.
    QString baseUrl(const QString& scheme) const;

private:
    int m_listener = -1;
    // The connection of its own that fills the queue, when it holds connections back.
    int m_filler = -1;
    quint16 m_port = 0;
};
