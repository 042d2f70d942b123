#pragma once

#include "platform/key_value_store.h"

#include <QMap>
#include <QSet>

// In-memory store that can be told to fail, so tests can show what callers do with a broken store.
class FakeKeyValueStore : public KeyValueStore
{
public:
    std::optional<Value> value(const QString& key) const override;
    void setValue(const QString& key, const Value& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;

    void setFailingReads(bool failing) { m_failReads = failing; }
    void setFailingWrites(bool failing) { m_failWrites = failing; }
    // Refuses writes under `key` only, as a store that accepts one document and not the next.
    void setFailingWrites(const QString& key, bool failing)
    {
        if (failing)
            m_failingKeys.insert(key);
        else
            m_failingKeys.remove(key);
    }
    // Refuses only the `n`-th write from now on (1: the next one), as a store that fails once in
    // the middle of a change of several writes.
    void setFailingWriteNumber(int n) { m_failingWrite = m_writeAttempts + n; }
    int writeCount() const { return m_writeCount; }

private:
    void refuseWriteIfTold(const QString& key);

    QMap<QString, Value> m_values;
    bool m_failReads = false;
    bool m_failWrites = false;
    QSet<QString> m_failingKeys;
    int m_writeCount = 0;
    int m_writeAttempts = 0;
    int m_failingWrite = 0;
};
