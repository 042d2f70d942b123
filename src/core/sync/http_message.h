#pragma once

#include <QByteArray>
#include <QHash>
#include <functional>
#include <optional>

// The request line and headers of one HTTP request, before its body is read.
struct HttpRequestHead
{
    QByteArray method;
    // The path of the request target, without its query.
    QByteArray path;
    // Names in lower case; of a repeated header the first one counts.
    QHash<QByteArray, QByteArray> headers;

    std::optional<QByteArray> header(const QByteArray& lowerCaseName) const
    {
        const auto found = headers.constFind(lowerCaseName);
        return found == headers.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
};

// The content type of every JSON body the sync's server and client exchange.
inline const QByteArray kJsonContentType = QByteArrayLiteral("application/json; charset=utf-8");

struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    // Runs once the whole answer has been handed to the network (or the peer has gone), never before.
    std::function<void()> afterSent;
};

// What the server does with a request once its head is known.
struct HttpBodyPlan
{
    // An answer that needs no body: the body is skipped, not kept.
    std::optional<HttpResponse> answerNow;
    qsizetype maxBodyBytes = 0;
    // The answer to a body over the limit.
    int tooLargeStatus = 413;
};

// The application behind the server: it judges each request by its head first, so that a request
// that will be refused never has its body held in memory, and then answers it with its body.
class HttpRoutes
{
public:
    virtual ~HttpRoutes() = default;

    virtual HttpBodyPlan plan(const HttpRequestHead& head) = 0;
    virtual HttpResponse answer(const HttpRequestHead& head, const QByteArray& body) = 0;
};
