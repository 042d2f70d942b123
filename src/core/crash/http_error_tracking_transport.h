#pragma once

#include "platform/error_tracking_transport.h"

#include <chrono>

// Posts envelopes over HTTP or HTTPS, as the DSN says, each on a connection of its own and at most
// once: an endpoint that closes before answering may have stored the report already, so it is not
// sent again. Each request has a total deadline, after which it is answered as not delivered.
class HttpErrorTrackingTransport : public ErrorTrackingTransport
{
public:
    static constexpr std::chrono::milliseconds kDefaultDeadline{10000};

    explicit HttpErrorTrackingTransport(std::chrono::milliseconds deadline = kDefaultDeadline);

    // Delivered means an answer with a 2xx status.
    void send(const QUrl& endpoint, const QByteArray& authHeader, const QByteArray& envelope,
              AsyncReply<bool> delivered) override;

private:
    std::chrono::milliseconds m_deadline;
};
