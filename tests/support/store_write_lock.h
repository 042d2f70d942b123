#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

struct sqlite3;

// A second connection to a store's file that holds its write lock, as another instance of the app
// does while it writes. The lock is taken at construction and let go at destruction at the latest.
class StoreWriteLock
{
public:
    explicit StoreWriteLock(const QString& path);
    ~StoreWriteLock();
    StoreWriteLock(const StoreWriteLock&) = delete;
    StoreWriteLock& operator=(const StoreWriteLock&) = delete;

    bool isHeld() const { return m_held; }
    // Lets go of the lock `delay` from now on a thread of its own, so the caller can wait for it
    // in a write meanwhile.
    void releaseAfter(std::chrono::milliseconds delay);

private:
    void release();

    sqlite3* m_db = nullptr;
    std::atomic<bool> m_held = false;
    std::thread m_releaser;
};
