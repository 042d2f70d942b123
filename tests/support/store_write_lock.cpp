/*
 * Holds a store's write lock through a second SQLite connection: BEGIN IMMEDIATE takes it, and a
 * COMMIT from the delayed releaser thread or the destructor lets it go; a failed open leaves it
 * unheld.
 */
#include "store_write_lock.h"

#include <QFile>
#include <sqlite3.h>

StoreWriteLock::StoreWriteLock(const QString& path)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

StoreWriteLock::~StoreWriteLock()
{
    // Joining the releaser first keeps its COMMIT ahead of the close of the connection.
    if (m_releaser.joinable())
        m_releaser.join();
    release();
    sqlite3_close_v2(m_db);
}

void StoreWriteLock::releaseAfter(std::chrono::milliseconds delay)
{
    m_releaser = std::thread([this, delay] {
        std::this_thread::sleep_for(delay);
        release();
    });
}

void StoreWriteLock::release()
{
    if (m_held)
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    m_held = false;
}
