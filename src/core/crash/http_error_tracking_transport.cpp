/*
 * Turns an envelope into one POST through HttpExchange and answers the reply with whether a 2xx
 * status came back. Each exchange lives on the heap until its finished signal fires, then deletes
 * itself.
 */
#include "core/crash/http_error_tracking_transport.h"

#include "core/net/http_exchange.h"

namespace {

// The endpoint answers with a small JSON object; nothing of it is read.
constexpr qsizetype kMaxAnswerBytes = 64 * 1024;

} // namespace

HttpErrorTrackingTransport::HttpErrorTrackingTransport(std::chrono::milliseconds deadline) : m_deadline(deadline) {}

void HttpErrorTrackingTransport::send(const QUrl& endpoint, const QByteArray& authHeader, const QByteArray& envelope,
                                      AsyncReply<bool> delivered)
{
    HttpExchange::Request request{
        "POST",
        endpoint,
        {{"Content-Type", "application/x-sentry-envelope"}, {"X-Sentry-Auth", authHeader}},
        envelope,
    };
    // The exchange carries the deadline and the answer cap; from here on, the lambda below is what
    // deletes it.
    auto* exchange = new HttpExchange(std::move(request), {m_deadline, kMaxAnswerBytes});
    QObject::connect(exchange, &HttpExchange::finished, exchange, [exchange, delivered = std::move(delivered)] {
        // deleteLater waits for the event loop, so status and failure can still be read below.
        exchange->deleteLater();
        const int status = exchange->status();
        // A 429 or 500 answer, a timeout or a network failure all count as not delivered.
        delivered(exchange->failure() == HttpExchange::Failure::None && status >= 200 && status < 300);
    });
    exchange->start();
}
