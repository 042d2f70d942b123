#include "fake_key_value_store.h"

#include "platform/platform_error.h"

#include <QThread>

class FakeKeyValueStore::Connection : public KeyValueStore
{
public:
    explicit Connection(FakeKeyValueStore& store) : m_store(store) {}

    std::optional<Value> value(const QString& key) const override { return m_store.value(key); }
    void setValue(const QString& key, const Value& value) override { m_store.setValue(key, value); }
    void remove(const QString& key) override { m_store.remove(key); }
    QStringList keys() const override { return m_store.keys(); }
    std::unique_ptr<KeyValueStore> openAnother() const override { return m_store.openAnother(); }
    bool replaceText(const QString& key, QByteArrayView utf8, const Precondition& accept) override
    {
        return m_store.replaceText(key, utf8, accept);
    }

protected:
    quint64 revision() const override { return m_store.revision(); }

private:
    FakeKeyValueStore& m_store;
};

std::optional<KeyValueStore::Value> FakeKeyValueStore::value(const QString& key) const
{
    const std::lock_guard hold(m_lock);
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    ++m_readCount;
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

void FakeKeyValueStore::setValue(const QString& key, const Value& value)
{
    const std::lock_guard hold(m_lock);
    refuseWhenFailing(key);
    m_values.insert(key, value);
    written(key);
}

void FakeKeyValueStore::remove(const QString& key)
{
    const std::lock_guard hold(m_lock);
    refuseWhenFailing(key);
    m_values.remove(key);
    written(key);
}

std::unique_ptr<KeyValueStore> FakeKeyValueStore::openAnother() const
{
    return std::make_unique<Connection>(const_cast<FakeKeyValueStore&>(*this));
}

bool FakeKeyValueStore::replaceText(const QString& key, QByteArrayView utf8, const Precondition& accept)
{
    const std::lock_guard hold(m_lock);
    refuseWhenFailing(key);
    if (!accept(value(key)))
        return false;
    m_values.insert(key, QString::fromUtf8(utf8));
    written(key);
    return true;
}

QThread* FakeKeyValueStore::writingThread(const QString& key) const
{
    const std::lock_guard hold(m_lock);
    return m_writingThreads.value(key);
}

void FakeKeyValueStore::refuseWhenFailing(const QString& key)
{
    if (++m_writeAttempts == m_refusedAttempt || m_failWrites || m_failingKeys.contains(key))
        throw PlatformError("key-value store write failed (test)");
}

void FakeKeyValueStore::written(const QString& key)
{
    ++m_writeCount;
    m_writingThreads.insert(key, QThread::currentThread());
}

QStringList FakeKeyValueStore::keys() const
{
    const std::lock_guard hold(m_lock);
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    return m_values.keys();
}

quint64 FakeKeyValueStore::revision() const
{
    const std::lock_guard hold(m_lock);
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    return static_cast<quint64>(m_writeCount);
}
