/*
 * Fakes a key-value store in memory, with one store reached through any number of connections from
 * openAnother(). Each change raises that key's revision, and the store-wide revision() is the
 * total write count. Tests can fail reads, fail all writes, or fail writes by key, by attempt
 * number or from some attempt on. They can also slow batch writes, or run a one-time hook just
 * before the next write to simulate a competing writer.
 */
#include "fake_key_value_store.h"

#include "platform/platform_error.h"

#include <QThread>
#include <thread>
#include <utility>

// Forwards each call to the shared store, so changes made through any connection land in the same
// maps and counters.
class FakeKeyValueStore::Connection : public KeyValueStore
{
public:
    explicit Connection(FakeKeyValueStore& store) : m_store(store) {}

    std::optional<Value> value(const QString& key) const override { return m_store.value(key); }
    Revised revised(const QString& key) const override { return m_store.revised(key); }
    quint64 keyRevision(const QString& key) const override { return m_store.keyRevision(key); }
    void setValue(const QString& key, const Value& value) override { m_store.setValue(key, value); }
    void remove(const QString& key) override { m_store.remove(key); }
    QStringList keys() const override { return m_store.keys(); }
    std::unique_ptr<KeyValueStore> openAnother() const override { return m_store.openAnother(); }
    bool replaceTexts(const QList<TextWrite>& writes) override { return m_store.replaceTexts(writes); }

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
    // Only reads that get past the failure check are counted, and keyRevision() and keys() do not
    // count.
    ++m_readCount;
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

KeyValueStore::Revised FakeKeyValueStore::revised(const QString& key) const
{
    const std::lock_guard hold(m_lock);
    // value() takes the same lock again on this thread, so the value and the revision come from
    // one state. A key never written gives nullopt and revision 0.
    return {value(key), m_revisions.value(key)};
}

quint64 FakeKeyValueStore::keyRevision(const QString& key) const
{
    const std::lock_guard hold(m_lock);
    if (m_failReads)
        throw PlatformError("key-value store read failed (test)");
    return m_revisions.value(key);
}

void FakeKeyValueStore::setValue(const QString& key, const Value& value)
{
    const std::lock_guard hold(m_lock);
    // The hook runs before the failure check and the write, so the other writer's change lands
    // first. std::exchange clears the hook before it runs, so a write made inside it does not run
    // it again.
    letOtherWriterIn();
    refuseWhenFailing(key);
    m_values.insert(key, value);
    written(key);
}

void FakeKeyValueStore::remove(const QString& key)
{
    const std::lock_guard hold(m_lock);
    letOtherWriterIn();
    refuseWhenFailing(key);
    m_values.remove(key);
    written(key);
}

std::unique_ptr<KeyValueStore> FakeKeyValueStore::openAnother() const
{
    // The connection holds a reference to this store and must not outlive it.
    return std::make_unique<Connection>(const_cast<FakeKeyValueStore&>(*this));
}

bool FakeKeyValueStore::replaceTexts(const QList<TextWrite>& writes)
{
    // The delay comes before the lock is taken, so other threads can keep using the store while
    // this batch waits.
    std::this_thread::sleep_for(m_writeDelay.load());
    const std::lock_guard hold(m_lock);
    letOtherWriterIn();
    // Whole or nothing, as one transaction: every key is checked and may be refused before any is
    // written.
    for (const TextWrite& write : writes) {
        refuseWhenFailing(write.key);
        // A key written twice has revision 2, so basedOn 1 returns false and nothing in the batch
        // is written. Each key checked still uses up a write attempt.
        if (write.basedOn && m_revisions.value(write.key) != *write.basedOn)
            return false;
    }
    for (const TextWrite& write : writes) {
        m_values.insert(write.key, QString::fromUtf8(write.utf8));
        written(write.key);
    }
    return true;
}

QThread* FakeKeyValueStore::writingThread(const QString& key) const
{
    const std::lock_guard hold(m_lock);
    return m_writingThreads.value(key);
}

void FakeKeyValueStore::refuseWhenFailing(const QString& key)
{
    ++m_writeAttempts;
    // m_refusedAttempt refuses exactly that attempt number, and m_refusedFrom refuses that one and
    // every later one, with 0 turning it off. For example, m_refusedFrom 3 lets attempts 1 and 2
    // through and refuses 3 onward. Refused attempts are still counted.
    const bool full = m_refusedFrom > 0 && m_writeAttempts >= m_refusedFrom;
    if (m_writeAttempts == m_refusedAttempt || full || m_failWrites || m_failingKeys.contains(key))
        throw PlatformError("key-value store write failed (test)");
}

void FakeKeyValueStore::letOtherWriterIn()
{
    if (const std::function<void()> write = std::exchange(m_beforeNextWrite, {}))
        write();
}

void FakeKeyValueStore::written(const QString& key)
{
    // remove() also comes here, so removing even an absent key raises its revision and the
    // store-wide write count.
    ++m_writeCount;
    ++m_revisions[key];
    // Only the thread of the latest write to each key is kept.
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
    // Every successful write adds one to this number, whichever key it touched.
    return static_cast<quint64>(m_writeCount);
}
