#pragma once

#include "platform/key_value_store.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The key-value store as one SQLite file. Every write is a single statement or, for several keys,
// one explicit transaction, so SQLite commits it whole; WAL keeps readers and a crash from ever seeing half a document.
// Each key's revision lives in a table beside the values, moved on by triggers of the values' table,
// so that every writer keeps it, whichever connection and whichever version of the app wrote.
// A file that is not this store's database is refused and left untouched, never recreated.
class SqliteKeyValueStore : public KeyValueStore
{
public:
    // Opens the store at `path`, creating it (readable by the user only) when no file is there.
    // Throws PlatformError, with the cause the user can act on, when the file cannot be opened or
    // is not a store of this app; a file this call created is removed again then.
    explicit SqliteKeyValueStore(const QString& path);
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    // The store's file in the app's data directory.
    static QString defaultPath();
    // Opens the store at defaultPath(), creating its directory (user-only) when it is missing.
    static std::unique_ptr<SqliteKeyValueStore> openDefault();

    std::optional<Value> value(const QString& key) const override;
    Revised revised(const QString& key) const override;
    quint64 keyRevision(const QString& key) const override;
    void setValue(const QString& key, const Value& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;
    std::unique_ptr<KeyValueStore> openAnother() const override;
    bool replaceTexts(const QList<TextWrite>& writes) override;

protected:
    quint64 revision() const override;

private:
    // A second connection to a store this process opened and checked already.
    struct AnotherConnection
    {
    };
    SqliteKeyValueStore(const QString& path, AnotherConnection);

    void open();
    void checkIntegrity();
    void ensureSchema();
    void ensureRevisions();
    void configure();
    void prepareStatements();
    void close();
    // Removes the store's file and SQLite's files beside it.
    void removeFiles() const;
    sqlite3_stmt* prepare(const char* sql);
    void execute(const char* sql, const QString& action);
    [[noreturn]] void fail(const QString& action) const;
    // The value of the row `statement` stands on, its type in column `typeColumn` and the value in the next.
    Value typedValue(sqlite3_stmt* statement, int typeColumn) const;

    QString m_path;
    bool m_createdFile = false;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_selectRevised = nullptr;
    sqlite3_stmt* m_selectRevision = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_keys = nullptr;
    sqlite3_stmt* m_dataVersion = nullptr;
    // Moved on by this connection's writes and by every change of the data version it sees.
    mutable quint64 m_revision = 0;
    mutable qint64 m_dataVersionSeen = 0;
};
