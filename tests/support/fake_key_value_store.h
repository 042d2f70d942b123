#pragma once

#include "platform/key_value_store.h"

#include <QMap>
#include <QSet>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

class QThread;

// In-memory store that can be told to fail, so tests can show what callers do with a broken store.
// Another connection shares its values; each call holds the store's lock, so connections may be
// used on different threads.
class FakeKeyValueStore : public KeyValueStore
{
public:
    std::optional<Value> value(const QString& key) const override;
    Revised revised(const QString& key) const override;
    quint64 keyRevision(const QString& key) const override;
    void setValue(const QString& key, const Value& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;
    std::unique_ptr<KeyValueStore> openAnother() const override;
    bool replaceTexts(const QList<TextWrite>& writes) override;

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
    // Refuses only the write `n` writes on from now (1: the next one), as a store that fails partway
    // through a change of several steps.
    void refuseWrite(int n) { m_refusedAttempt = m_writeAttempts + n; }
    // Refuses every write from the `n`-th on from now (1: the next one), as a disk that fills up: what
    // would undo a change partway through is refused as well. Each key of a write of several keys
    // counts as one write.
    void refuseWritesFrom(int n) { m_refusedFrom = m_writeAttempts + n; }
    // Takes the writes refuseWrite() and refuseWritesFrom() would refuse again, as a disk with room.
    void stopRefusing()
    {
        m_refusedAttempt = 0;
        m_refusedFrom = 0;
    }
    // Runs `write` once, at the start of the next write and before any precondition of it is read,
    // on the thread of that write: another writer's change (a merge on the pool, another instance)
    // that lands between a read and the write based on it, without a race.
    void beforeNextWrite(std::function<void()> write) { m_beforeNextWrite = std::move(write); }
    // Each write of texts waits that long before it reaches the store, which answers every other
    // call meanwhile: a write on a worker thread that is still under way, as a vault of tens of
    // megabytes is.
    void delayWrites(std::chrono::milliseconds delay) { m_writeDelay = delay; }
    int writeCount() const { return m_writeCount; }
    // Reads of values; a revision read alone is not one.
    int readCount() const { return m_readCount; }
    // The thread that last wrote under `key`, or null.
    QThread* writingThread(const QString& key) const;

protected:
    quint64 revision() const override;

private:
    class Connection;

    void refuseWhenFailing(const QString& key);
    void letOtherWriterIn();
    void written(const QString& key);

    QMap<QString, Value> m_values;
    QMap<QString, quint64> m_revisions;
    bool m_failReads = false;
    bool m_failWrites = false;
    QSet<QString> m_failingKeys;
    int m_writeCount = 0;
    int m_writeAttempts = 0;
    int m_refusedAttempt = 0;
    int m_refusedFrom = 0;
    mutable int m_readCount = 0;
    QMap<QString, QThread*> m_writingThreads;
    std::function<void()> m_beforeNextWrite;
    std::atomic<std::chrono::milliseconds> m_writeDelay{std::chrono::milliseconds(0)};
    mutable std::recursive_mutex m_lock;
};
