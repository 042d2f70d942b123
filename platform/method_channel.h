#pragma once

#include "platform/async_reply.h"

#include <QCborValue>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct MethodCall
{
    QString method;
    QCborValue arguments;

    QByteArray encode() const;
    // None when the bytes are not a whole, well-formed call.
    static std::optional<MethodCall> decode(const QByteArray& bytes);
};

// The answer to a method call: a value, an error, or "not implemented", which callers tell apart
// from an error so they can fall back to doing the work themselves.
class MethodResult
{
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(const QCborValue& value = QCborValue(QCborValue::Null));
    static MethodResult error(const QString& code, const QString& message);
    static MethodResult notImplemented();
    // The answer to bytes that are not a whole, well-formed message: an error with the code
    // "malformed", never a guess at what was meant.
    static MethodResult malformed();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    const QCborValue& value() const { return m_value; }
    const QString& errorCode() const { return m_errorCode; }
    const QString& errorMessage() const { return m_errorMessage; }

    QByteArray encode() const;
    // Bytes that are not a whole, well-formed answer decode as malformed().
    static MethodResult decode(const QByteArray& bytes);

private:
    Kind m_kind = Kind::NotImplemented;
    QCborValue m_value;
    QString m_errorCode;
    QString m_errorMessage;
};

// A named channel between the app and the host. Calls and answers travel as CBOR bytes, so each
// side owns a decoded copy of what it receives, and every answer arrives later on the event loop.
class MethodChannel : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<MethodResult(const MethodCall& call)>;

    explicit MethodChannel(const QString& name, QObject* parent = nullptr);
    ~MethodChannel() override;

    const QString& name() const { return m_name; }

    void invokeMethod(const QString& method, const QCborValue& arguments, AsyncReply<MethodResult> reply) const;
    // Only one channel object per name answers calls; the last one to set a handler wins.
    void setMethodCallHandler(Handler handler);

private:
    QString m_name;
};
