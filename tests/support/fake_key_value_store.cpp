#include "fake_key_value_store.h"

#include "platform/platform_error.h"

std::optional<KeyValueStore::Value> FakeKeyValueStore::value(const QString& key) const
{
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

void FakeKeyValueStore::refuseWriteIfTold(const QString& key)
{
    ++m_writeAttempts;
    if (m_failWrites || m_failingKeys.contains(key) || m_writeAttempts == m_failingWrite)
        throw PlatformError("key-value store write failed (test)");
}

void FakeKeyValueStore::setValue(const QString& key, const Value& value)
{
    refuseWriteIfTold(key);
    m_values.insert(key, value);
    ++m_writeCount;
}

void FakeKeyValueStore::remove(const QString& key)
{
    refuseWriteIfTold(key);
    m_values.remove(key);
    ++m_writeCount;
}

QStringList FakeKeyValueStore::keys() const
{
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    return m_values.keys();
}
