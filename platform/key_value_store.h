#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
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

    // What a key holds, with the key's revision, both read at one moment. The revision moves on
    // with every write and every removal of the key, by any connection to the store, this
    // process's or another's; a key not written since the store began counting has revision 0. A
    // writer that keeps the revision it read learns whether the key still holds what it read at the
    // cost of comparing two numbers, however long the value.
    struct Revised
    {
        std::optional<Value> value;
        quint64 revision = 0;
    };
    virtual Revised revised(const QString& key) const = 0;
    // The key's revision alone, as revised() tells it.
    virtual quint64 keyRevision(const QString& key) const = 0;

    // One text of a write of several keys: `utf8` goes under `key`, when `basedOn` is given only
    // while the key is still at that revision, read in the same transaction; the key is at the
    // next revision then.
    struct TextWrite
    {
        QString key;
        QByteArrayView utf8;
        std::optional<quint64> basedOn = std::nullopt;
    };
    // Writes every text in one transaction, so a full disk, a refused write or a kill leaves all of
    // them or none: a change that spans several documents is never stored half. Answers false, having
    // written nothing, when a key moved on from the revision its text was based on. Failures throw
    // PlatformError, and nothing is written then.
    virtual bool replaceTexts(const QList<TextWrite>& writes) = 0;
    // Writes `utf8` as the text under `key` when the key is still at revision `basedOn`, as
    // replaceTexts() does. Answers whether it wrote. Failures throw PlatformError, and nothing is
    // written then.
    bool replaceText(const QString& key, QByteArrayView utf8, std::optional<quint64> basedOn)
    {
        return replaceTexts({TextWrite{key, utf8, basedOn}});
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
