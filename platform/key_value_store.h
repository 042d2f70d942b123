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

private:
    template <typename T> std::optional<T> typed(const QString& key) const
    {
        const auto stored = value(key);
        if (!stored || !std::holds_alternative<T>(*stored))
            return std::nullopt;
        return std::get<T>(*stored);
    }
};
