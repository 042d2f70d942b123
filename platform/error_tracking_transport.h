#pragma once

#include "platform/async_reply.h"

#include <QByteArray>
#include <QUrl>

// Delivers an already built crash-report envelope to the error-tracking endpoint.
class ErrorTrackingTransport
{
public:
    virtual ~ErrorTrackingTransport() = default;

    virtual void send(const QUrl& endpoint, const QByteArray& authHeader, const QByteArray& envelope,
                      AsyncReply<bool> delivered) = 0;
};
