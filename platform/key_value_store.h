#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// The app's store of small typed values. Keys are opaque strings. A value keeps the type it was
// written with; reading it as another type answers "absent". Failures throw PlatformError.
class KeyValueStore
{
public:
    using Value = std::variant<QString, bool, qint64>;

    // Moves on with every write to the store, by this process or another, and no two stores open in
    // this process share one: a reader that keeps what it read learns by comparing versions, far more
    // cheaply than by reading a value again, whether the store may hold something else now.
    struct Version
    {
        quint64 store = 0;
        quint64 revision = 0;

        friend bool operator==(const Version&, const Version&) = default;
    };

    virtual ~KeyValueStore() = default;

    virtual std::optional<Value> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const Value& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;

    // Another way into the same store for one long write on a worker thread, while this one goes on
    // answering on its own thread, which would otherwise wait for that write. Each is used on one
    // thread at a time. Failures throw PlatformError.
    virtual std::unique_ptr<KeyValueStore> openAnother() const = 0;

    // Whether the value now under a key is the one a change was based on.
    using Precondition = std::function<bool(const std::optional<Value>& stored)>;
    // One text of a write of several keys: `utf8` goes under `key` when `accept`, if given, agrees
    // with what the key holds now, read in the same transaction.
    struct TextWrite
    {
        QString key;
        QByteArrayView utf8;
        Precondition accept = {};
    };
    // Writes every text in one transaction, so a full disk, a refused write or a kill leaves all of
    // them or none: a change that spans several documents is never stored half. Answers false, having
    // written nothing, when a precondition disagrees. Failures throw PlatformError, and nothing is
    // written then.
    virtual bool replaceTexts(const QList<TextWrite>& writes) = 0;
    // Writes `utf8` as the text under `key` when `accept` agrees with what the key holds now, read
    // in the same transaction, so nothing written in between is lost. Answers whether it wrote.
    // Failures throw PlatformError, and nothing is written then.
    bool replaceText(const QString& key, QByteArrayView utf8, const Precondition& accept)
    {
        return replaceTexts({TextWrite{key, utf8, accept}});
    }

    bool contains(const QString& key) const { return value(key).has_value(); }
    std::optional<QString> string(const QString& key) const { return typed<QString>(key); }
    std::optional<bool> boolean(const QString& key) const { return typed<bool>(key); }
    std::optional<qint64> integer(const QString& key) const { return typed<qint64>(key); }
    void setString(const QString& key, const QString& text) { setValue(key, Value(text)); }
    void setBool(const QString& key, bool flag) { setValue(key, Value(flag)); }
    void setInteger(const QString& key, qint64 number) { setValue(key, Value(number)); }

    // Failures throw PlatformError.
    Version version() const { return {m_identity, revision()}; }

protected:
    KeyValueStore();
    // Moves on with every write since the store was opened.
    virtual quint64 revision() const = 0;

private:
    template <typename T> std::optional<T> typed(const QString& key) const
    {
        const auto stored = value(key);
        if (!stored || !std::holds_alternative<T>(*stored))
            return std::nullopt;
        return std::get<T>(*stored);
    }

    quint64 m_identity;
};
