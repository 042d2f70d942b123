/*
 * Posts one envelope per call and answers the callback when the reply finishes, whether by a
 * response, a network error or the deadline's abort.
 */
#include "platform/linux/network_error_tracking_transport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

NetworkErrorTrackingTransport::NetworkErrorTrackingTransport(std::chrono::milliseconds deadline) : m_deadline(deadline)
{
}

void NetworkErrorTrackingTransport::send(const QUrl& endpoint, const QByteArray& authHeader, const QByteArray& envelope,
                                         AsyncReply<bool> delivered)
{
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader(QByteArrayLiteral("X-Sentry-Auth"), authHeader);
    QNetworkReply* reply = m_network.post(request, envelope);

    // Parented to the reply, so the timer is deleted with it and never aborts a freed reply.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(m_deadline);

    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, delivered = std::move(delivered)] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Deferred deletion keeps the reply readable for the error check below.
        reply->deleteLater();
        // An aborted reply carries an error, so a timeout counts as not delivered.
        delivered(reply->error() == QNetworkReply::NoError && status >= 200 && status < 300);
    });
}
