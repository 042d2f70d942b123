#pragma once

#include "platform/error_tracking_transport.h"

#include <QNetworkAccessManager>
#include <chrono>

// Posts envelopes over HTTP(S). Each request gets a total deadline, after which it is aborted and
// answered as not delivered: a stalled endpoint must not hold a request open for the life of the
// app.
class NetworkErrorTrackingTransport : public ErrorTrackingTransport
{
public:
    static constexpr std::chrono::milliseconds kDefaultDeadline{10000};

    explicit NetworkErrorTrackingTransport(std::chrono::milliseconds deadline = kDefaultDeadline);

    // Delivered means an answer with a 2xx status.
    void send(const QUrl& endpoint, const QByteArray& authHeader, const QByteArray& envelope,
              AsyncReply<bool> delivered) override;

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_deadline;
};
