#pragma once

#include "platform/key_value_store.h"

#include <QMap>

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
    int writeCount() const { return m_writeCount; }

private:
    QMap<QString, Value> m_values;
    bool m_failReads = false;
    bool m_failWrites = false;
    int m_writeCount = 0;
};
