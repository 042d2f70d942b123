/*
 * Carries method calls between objects of one process by channel name. Each handler is stored in a
 * process-wide table under the channel's name, owned by the channel that set it. invokeMethod
 * encodes the call as a CBOR map, dispatches it on a later event-loop turn, encodes the result and
 * decodes it again for the reply on the turn after. Calls and results therefore always pass as
 * bytes, and the reply never runs inside invokeMethod. Messages that are not one exact CBOR map,
 * or that lack a string method or a known kind, read as malformed.
 */
#include "platform/method_channel.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

struct Endpoint
{
    // Null once the owning channel is deleted, so dispatch then answers not implemented.
    QPointer<QObject> owner;
    MethodChannel::Handler handler;
};

QHash<QString, Endpoint>& endpoints()
{
    // A single table per process; a second channel of the same name that sets a handler replaces
    // the first's entry.
    static QHash<QString, Endpoint> instance;
    return instance;
}

// The map a message travels as, which must fill the bytes exactly. A parser that stops early
// still hands over what it read so far, a truncated map among it, so its error decides first.
std::optional<QCborMap> decodedMap(const QByteArray& bytes)
{
    QCborStreamReader reader(bytes);
    const QCborValue value = QCborValue::fromCbor(reader);
    // Trailing bytes after the map, or a value that is not a map, also reject the message.
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != bytes.size() || !value.isMap())
        return std::nullopt;
    return value.toMap();
}

MethodResult dispatch(const QString& channel, const QByteArray& bytes)
{
    const auto found = endpoints().constFind(channel);
    // An unknown name, a deleted owner or an empty handler answer not implemented before the bytes
    // are decoded.
    if (found == endpoints().constEnd() || !found->owner || !found->handler)
        return MethodResult::notImplemented();
    const std::optional<MethodCall> call = MethodCall::decode(bytes);
    if (!call)
        return MethodResult::malformed();
    return found->handler(*call);
}

} // namespace

QByteArray MethodCall::encode() const
{
    QCborMap map;
    map.insert(QStringLiteral("method"), method);
    map.insert(QStringLiteral("args"), arguments);
    return QCborValue(map).toCbor();
}

std::optional<MethodCall> MethodCall::decode(const QByteArray& bytes)
{
    const std::optional<QCborMap> map = decodedMap(bytes);
    if (!map)
        return std::nullopt;
    const QCborValue method = map->value(QStringLiteral("method"));
    if (!method.isString())
        return std::nullopt;
    // Missing arguments arrive as an undefined CBOR value.
    return MethodCall{method.toString(), map->value(QStringLiteral("args"))};
}

MethodResult MethodResult::success(const QCborValue& value)
{
    MethodResult result;
    result.m_kind = Kind::Success;
    result.m_value = value;
    return result;
}

MethodResult MethodResult::error(const QString& code, const QString& message)
{
    MethodResult result;
    result.m_kind = Kind::Error;
    result.m_errorCode = code;
    result.m_errorMessage = message;
    return result;
}

MethodResult MethodResult::notImplemented()
{
    // A default-constructed result stands for not implemented here.
    return MethodResult{};
}

MethodResult MethodResult::malformed()
{
    return error(QStringLiteral("malformed"), QStringLiteral("The message could not be read"));
}

QByteArray MethodResult::encode() const
{
    QCborMap map;
    // The kind travels as its integer value, and all four fields are always written whatever the
    // kind.
    map.insert(QStringLiteral("kind"), static_cast<int>(m_kind));
    map.insert(QStringLiteral("value"), m_value);
    map.insert(QStringLiteral("code"), m_errorCode);
    map.insert(QStringLiteral("message"), m_errorMessage);
    return QCborValue(map).toCbor();
}

MethodResult MethodResult::decode(const QByteArray& bytes)
{
    const std::optional<QCborMap> map = decodedMap(bytes);
    if (!map)
        return malformed();
    // toInteger() of a floating-point kind converts it, NaN and infinities included.
    const QCborValue kind = map->value(QStringLiteral("kind"));
    if (!kind.isInteger())
        return malformed();
    // An integer that matches no kind falls through to malformed below.
    switch (kind.toInteger()) {
    case static_cast<qint64>(Kind::Success):
        return success(map->value(QStringLiteral("value")));
    case static_cast<qint64>(Kind::Error):
        // A missing code or message reads as an empty string.
        return error(map->value(QStringLiteral("code")).toString(), map->value(QStringLiteral("message")).toString());
    case static_cast<qint64>(Kind::NotImplemented):
        return notImplemented();
    }
    return malformed();
}

MethodChannel::MethodChannel(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

MethodChannel::~MethodChannel()
{
    const auto found = endpoints().constFind(m_name);
    // Removed only when this channel still owns the entry, so a later channel of the same name
    // keeps its handler.
    if (found != endpoints().constEnd() && found->owner == this)
        endpoints().remove(m_name);
}

void MethodChannel::invokeMethod(const QString& method, const QCborValue& arguments,
                                 AsyncReply<MethodResult> reply) const
{
    const QString channel = m_name;
    const QByteArray call = MethodCall{method, arguments}.encode();
    // Captures the name, not this, so the call still dispatches after the channel is gone, and
    // finds no endpoint then unless another channel of that name registered.
    QTimer::singleShot(0, [channel, call, reply] {
        const QByteArray answer = dispatch(channel, call).encode();
        QTimer::singleShot(0, [answer, reply] { reply(MethodResult::decode(answer)); });
    });
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    // Replaces any handler stored under this name and makes this channel its owner.
    endpoints().insert(m_name, Endpoint{this, std::move(handler)});
}
