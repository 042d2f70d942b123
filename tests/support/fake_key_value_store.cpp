#include "fake_key_value_store.h"

#include "platform/platform_error.h"

std::optional<KeyValueStore::Value> FakeKeyValueStore::value(const QString& key) const
{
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
    refuseWhenFailing(key);
    m_values.insert(key, value);
    ++m_writeCount;
}

void FakeKeyValueStore::remove(const QString& key)
{
    refuseWhenFailing(key);
    m_values.remove(key);
    ++m_writeCount;
}

void FakeKeyValueStore::refuseWhenFailing(const QString& key)
{
    if (++m_writeAttempts == m_refusedAttempt || m_failWrites || m_failingKeys.contains(key))
        throw PlatformError("key-value store write failed (test)");
}

QStringList FakeKeyValueStore::keys() const
{
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    return m_values.keys();
}

quint64 FakeKeyValueStore::revision() const
{
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    return static_cast<quint64>(m_writeCount);
}
