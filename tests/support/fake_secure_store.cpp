/*
 * Keeps secure values in a map and counts reads and successful writes for tests to check. While a
 * failure flag is set, it throws the locked-store platform error instead.
 */
#include "fake_secure_store.h"

#include "platform/platform_error.h"

std::optional<QByteArray> FakeSecureStore::read(const QString& key) const
{
    // This is counted before the failure check, so a refused read still counts as one read.
    ++m_readCount;
    if (m_failReads)
        throw PlatformError("keyring is locked (test)", PlatformError::Cause::SecureStoreLocked);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

void FakeSecureStore::write(const QString& key, const QByteArray& value)
{
    if (m_failWrites)
        throw PlatformError("keyring is locked (test)", PlatformError::Cause::SecureStoreLocked);
    m_values.insert(key, value);
    ++m_writeCount;
}

void FakeSecureStore::remove(const QString& key)
{
    if (m_failWrites)
        throw PlatformError("keyring is locked (test)", PlatformError::Cause::SecureStoreLocked);
    m_values.remove(key);
    ++m_writeCount;
}
