#pragma once

#include <QString>
#include <QStringList>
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
