/*
 * Declares an in-memory secure store whose reads and writes a test can make fail. Removals obey
 * the write flag as well.
 */
#pragma once

#include "platform/secure_store.h"

#include <QMap>

class FakeSecureStore : public SecureStore
{
public:
    std::optional<QByteArray> read(const QString& key) const override;
    void write(const QString& key, const QByteArray& value) override;
    void remove(const QString& key) override;

    void setFailingReads(bool failing) { m_failReads = failing; }
    void setFailingWrites(bool failing) { m_failWrites = failing; }
    int readCount() const { return m_readCount; }
    int writeCount() const { return m_writeCount; }

private:
    QMap<QString, QByteArray> m_values;
    bool m_failReads = false;
    bool m_failWrites = false;
    /* This is mutable so that the const read() can count itself. */
    mutable int m_readCount = 0;
    /* Removals count here too, even when the key was absent. */
    int m_writeCount = 0;
};
