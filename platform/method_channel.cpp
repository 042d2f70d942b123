#include "method_channel.h"

#include <QCborMap>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

struct Endpoint
{
    QPointer<QObject> owner;
    MethodChannel::Handler handler;
};

QHash<QString, Endpoint>& endpoints()
{
    static QHash<QString, Endpoint> instance;
    return instance;
}

QByteArray encodeCall(const QString& method, const QCborValue& arguments)
{
    QCborMap map;
    map.insert(QStringLiteral("method"), method);
    map.insert(QStringLiteral("args"), arguments);
    return QCborValue(map).toCbor();
}

MethodCall decodeCall(const QByteArray& bytes)
{
    const QCborMap map = QCborValue::fromCbor(bytes).toMap();
    return MethodCall{map.value(QStringLiteral("method")).toString(), map.value(QStringLiteral("args"))};
}

MethodResult dispatch(const QString& channel, const QByteArray& call)
{
    const auto found = endpoints().constFind(channel);
    if (found == endpoints().constEnd() || !found->owner || !found->handler)
        return MethodResult::notImplemented();
    return found->handler(decodeCall(call));
}

} // namespace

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
    return MethodResult{};
}

QByteArray MethodResult::encode() const
{
    QCborMap map;
    map.insert(QStringLiteral("kind"), static_cast<int>(m_kind));
    map.insert(QStringLiteral("value"), m_value);
    map.insert(QStringLiteral("code"), m_errorCode);
    map.insert(QStringLiteral("message"), m_errorMessage);
    return QCborValue(map).toCbor();
}

MethodResult MethodResult::decode(const QByteArray& bytes)
{
    const QCborMap map = QCborValue::fromCbor(bytes).toMap();
    switch (static_cast<Kind>(map.value(QStringLiteral("kind")).toInteger(-1))) {
    case Kind::Success:
        return success(map.value(QStringLiteral("value")));
    case Kind::Error:
        return error(map.value(QStringLiteral("code")).toString(), map.value(QStringLiteral("message")).toString());
    case Kind::NotImplemented:
        break;
    }
    return notImplemented();
}

MethodChannel::MethodChannel(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

MethodChannel::~MethodChannel()
{
    const auto found = endpoints().constFind(m_name);
    if (found != endpoints().constEnd() && found->owner == this)
        endpoints().remove(m_name);
}

void MethodChannel::invokeMethod(const QString& method, const QCborValue& arguments,
                                 AsyncReply<MethodResult> reply) const
{
    const QString channel = m_name;
    const QByteArray call = encodeCall(method, arguments);
    QTimer::singleShot(0, [channel, call, reply] {
        const QByteArray answer = dispatch(channel, call).encode();
        QTimer::singleShot(0, [answer, reply] { reply(MethodResult::decode(answer)); });
    });
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    endpoints().insert(m_name, Endpoint{this, std::move(handler)});
}
