#pragma once

#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QString>
#include <optional>

// What the key-value store holds under one key at one moment, to be put back when a change of
// several steps fails partway, so the store holds either the whole change or none of it.
class StoredValueSnapshot
{
public:
    // Store failures throw PlatformError.
    explicit StoredValueSnapshot(QString key) : m_key(std::move(key)), m_value(Platform::keyValueStore().value(m_key))
    {
    }
    // A value taken by the caller, such as the one a write replaced.
    StoredValueSnapshot(QString key, std::optional<KeyValueStore::Value> value)
        : m_key(std::move(key)), m_value(std::move(value))
    {
    }

    // Stores the value taken, or removes the key when it held none. Store failures throw PlatformError.
    void restore() const
    {
        KeyValueStore& store = Platform::keyValueStore();
        if (m_value)
            store.setValue(m_key, *m_value);
        else
            store.remove(m_key);
    }

private:
    QString m_key;
    std::optional<KeyValueStore::Value> m_value;
};
