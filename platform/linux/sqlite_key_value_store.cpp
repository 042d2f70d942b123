#include "platform/linux/sqlite_key_value_store.h"

#include "platform/linux/data_directory.h"
#include "platform/platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The type column says what a value was written as, so a bool never reads back as an integer.
enum ValueType : int { kStringType = 0, kBoolType = 1, kIntegerType = 2 };

// While the store is opened, before the window shows, another instance of the app may take its
// time: a start waits for it.
constexpr int kOpeningBusyTimeoutMs = 5000;
// A connection of a worker thread waits as long: the window goes on answering meanwhile.
constexpr int kWorkerBusyTimeoutMs = kOpeningBusyTimeoutMs;
// Afterwards every call runs on the window's thread, so a write waits no longer than the window can
// stand still unnoticed. That still outlasts another instance storing a vault of 10,000 entries
// (60 to 120 ms measured); a lock held longer is a refused write, which the caller reports.
constexpr int kBusyTimeoutMs = 250;

const QString kFileName = QStringLiteral("quillbox.sqlite3");

const QStringList kColumns = {QStringLiteral("key"), QStringLiteral("type"), QStringLiteral("value")};

// Made where missing, so a store of an earlier version opens as it is: its keys read as revision 0
// until they are written. Triggers rather than the app's statements move the revisions on, so no
// writer can store a value and leave its revision behind. A removed key keeps its row, so a text
// stored again later is never taken for the one removed.
constexpr const char* kRevisionsSchema = R"(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS revisions (key TEXT PRIMARY KEY NOT NULL, revision INTEGER NOT NULL);
CREATE TRIGGER IF NOT EXISTS revise_inserted AFTER INSERT ON entries BEGIN
    INSERT INTO revisions (key, revision) VALUES (new.key, 1)
        ON CONFLICT (key) DO UPDATE SET revision = revision + 1;
END;
CREATE TRIGGER IF NOT EXISTS revise_updated AFTER UPDATE ON entries BEGIN
    INSERT INTO revisions (key, revision) VALUES (new.key, 1)
        ON CONFLICT (key) DO UPDATE SET revision = revision + 1;
END;
CREATE TRIGGER IF NOT EXISTS revise_removed AFTER DELETE ON entries BEGIN
    INSERT INTO revisions (key, revision) VALUES (old.key, 1)
        ON CONFLICT (key) DO UPDATE SET revision = revision + 1;
END;
COMMIT;
)";

// What kRevisionsSchema makes, looked for by name: a store that has it all is opened without the
// write lock, which another program may hold for as long as it likes.
constexpr const char* kRevisionsPresent = R"(
SELECT count(*) = 4 FROM sqlite_schema
WHERE (type = 'table' AND name = 'revisions')
   OR (type = 'trigger' AND name IN ('revise_inserted', 'revise_updated', 'revise_removed'))
)";

// Releases a statement's read lock and forgets its bound key on every way out of a call.
class ResetOnExit
{
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : m_statement(statement) {}
    ~ResetOnExit()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* m_statement;
};

using Cause = PlatformError::Cause;

[[noreturn]] void throwError(const QString& path, const QString& action, const QString& reason, Cause cause)
{
    throw PlatformError(
        QStringLiteral("The settings store %1 could not %2: %3").arg(path, action, reason).toStdString(), cause, path);
}

// What the user can do about a failed system call on the store's files.
Cause causeOfSystemError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::StoreNotPermitted;
    case ENOSPC:
    case EDQUOT:
        return Cause::StoreFull;
    default:
        return Cause::StoreUnavailable;
    }
}

Cause causeOfDatabaseError(sqlite3* db)
{
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_FULL:
        return Cause::StoreFull;
    case SQLITE_BUSY:
        return Cause::StoreBusy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Cause::StoreDamaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Cause::StoreNotPermitted;
    default:
        return causeOfSystemError(sqlite3_system_errno(db));
    }
}

int bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text64(statement, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Binds the type as parameter 2 and the value as parameter 3.
int bindTypedValue(sqlite3_stmt* statement, const KeyValueStore::Value& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        const int status = sqlite3_bind_int(statement, 2, kStringType);
        return status == SQLITE_OK ? bindText(statement, 3, *text) : status;
    }
    const bool isFlag = std::holds_alternative<bool>(value);
    const sqlite3_int64 number = isFlag ? (std::get<bool>(value) ? 1 : 0) : std::get<qint64>(value);
    const int status = sqlite3_bind_int(statement, 2, isFlag ? kBoolType : kIntegerType);
    return status == SQLITE_OK ? sqlite3_bind_int64(statement, 3, number) : status;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

void ensurePrivateDirectory(const QString& path)
{
    if (!makePrivateDirectory(path))
        throw PlatformError(QStringLiteral("The data directory %1 could not be created").arg(path).toStdString(),
                            Cause::StoreUnavailable, path);
}

} // namespace

SqliteKeyValueStore::SqliteKeyValueStore(const QString& path) : m_path(path)
{
    try {
        open();
        checkIntegrity();
        ensureSchema();
        ensureRevisions();
        configure();
        prepareStatements();
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    } catch (...) {
        close();
        // A store that was never set up holds nothing; left behind, the next start would take the
        // empty file for this app's store.
        if (m_createdFile)
            removeFiles();
        throw;
    }
}

SqliteKeyValueStore::SqliteKeyValueStore(const QString& path, AnotherConnection) : m_path(path)
{
    // Never made afresh here: a store whose file went meanwhile takes no write in a new, empty one.
    if (!QFileInfo::exists(m_path))
        throwError(m_path, QStringLiteral("be opened again"), QStringLiteral("the file is gone"),
                   Cause::StoreUnavailable);
    try {
        open();
        configure();
        prepareStatements();
        sqlite3_busy_timeout(m_db, kWorkerBusyTimeoutMs);
    } catch (...) {
        close();
        throw;
    }
}

SqliteKeyValueStore::~SqliteKeyValueStore()
{
    close();
}

QString SqliteKeyValueStore::defaultPath()
{
    const QString directory = dataDirectory();
    if (directory.isEmpty())
        throw PlatformError("No data directory is known for this user, so the settings store cannot be opened",
                            Cause::StoreUnavailable);
    return QDir(directory).filePath(kFileName);
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::openDefault()
{
    const QString path = defaultPath();
    ensurePrivateDirectory(QFileInfo(path).absolutePath());
    return std::make_unique<SqliteKeyValueStore>(path);
}

void SqliteKeyValueStore::open()
{
    const QByteArray nativePath = QFile::encodeName(m_path);
    // The file is made here rather than by SQLite so that it is private from its first byte on;
    // SQLite gives its WAL and shared-memory files the same mode. An existing file is never
    // replaced, whatever it holds.
    if (!QFileInfo(m_path).exists()) {
        const int descriptor = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            const int error = errno;
            throwError(m_path, QStringLiteral("be created"), QString::fromLocal8Bit(std::strerror(error)),
                       causeOfSystemError(error));
        }
        m_createdFile = true;
        ::close(descriptor);
    }
    if (sqlite3_open_v2(nativePath.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        fail(QStringLiteral("be opened"));
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kOpeningBusyTimeoutMs);
}

void SqliteKeyValueStore::checkIntegrity()
{
    sqlite3_stmt* check = prepare("PRAGMA quick_check(1)");
    const int status = sqlite3_step(check);
    const QString verdict = status == SQLITE_ROW ? columnText(check, 0) : QString();
    sqlite3_finalize(check);
    if (status != SQLITE_ROW)
        fail(QStringLiteral("be checked"));
    if (verdict != QStringLiteral("ok"))
        throwError(m_path, QStringLiteral("be used because it is damaged"), verdict, Cause::StoreDamaged);
    // SQLite opens a file it may not write to as read-only without saying so.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        throwError(m_path, QStringLiteral("be opened for writing"), QStringLiteral("the file is read-only"),
                   Cause::StoreNotPermitted);
}

void SqliteKeyValueStore::ensureSchema()
{
    sqlite3_stmt* count = prepare("SELECT count(*) FROM sqlite_schema");
    if (sqlite3_step(count) != SQLITE_ROW) {
        sqlite3_finalize(count);
        fail(QStringLiteral("read its schema"));
    }
    const bool empty = sqlite3_column_int64(count, 0) == 0;
    sqlite3_finalize(count);

    if (empty) {
        // A database without any table holds nothing, so making the table there loses no data;
        // it is also what a crash between creating the file and the first commit leaves.
        sqlite3_stmt* create =
            prepare("CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
        const int status = sqlite3_step(create);
        sqlite3_finalize(create);
        if (status != SQLITE_DONE)
            fail(QStringLiteral("create its table"));
        return;
    }

    sqlite3_stmt* columns = prepare("SELECT name FROM pragma_table_info('entries') ORDER BY cid");
    QStringList names;
    int status;
    while ((status = sqlite3_step(columns)) == SQLITE_ROW)
        names.append(columnText(columns, 0));
    sqlite3_finalize(columns);
    if (status != SQLITE_DONE)
        fail(QStringLiteral("read its schema"));
    if (names != kColumns)
        throwError(m_path, QStringLiteral("be used"), QStringLiteral("the file is not a Quillbox settings store"),
                   Cause::StoreDamaged);
}

void SqliteKeyValueStore::ensureRevisions()
{
    sqlite3_stmt* present = prepare(kRevisionsPresent);
    const int status = sqlite3_step(present);
    const bool complete = status == SQLITE_ROW && sqlite3_column_int(present, 0) == 1;
    sqlite3_finalize(present);
    if (status != SQLITE_ROW)
        fail(QStringLiteral("read its schema"));
    if (complete)
        return;
    if (sqlite3_exec(m_db, kRevisionsSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Taken before the rollback, which would report its own status instead.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        const Cause cause = causeOfDatabaseError(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throwError(m_path, QStringLiteral("keep its revisions"), reason, cause);
    }
}

void SqliteKeyValueStore::configure()
{
    sqlite3_stmt* journal = prepare("PRAGMA journal_mode=WAL");
    const int status = sqlite3_step(journal);
    const QString mode = status == SQLITE_ROW ? columnText(journal, 0) : QString();
    sqlite3_finalize(journal);
    if (status != SQLITE_ROW)
        fail(QStringLiteral("switch to write-ahead logging"));
    if (mode != QStringLiteral("wal"))
        throwError(m_path, QStringLiteral("switch to write-ahead logging"), QStringLiteral("the mode stayed ") + mode,
                   Cause::StoreUnavailable);

    // The vault lives in this store: a committed write must survive a power cut, not only a crash.
    sqlite3_stmt* synchronous = prepare("PRAGMA synchronous=FULL");
    const int syncStatus = sqlite3_step(synchronous);
    sqlite3_finalize(synchronous);
    if (syncStatus != SQLITE_DONE && syncStatus != SQLITE_ROW)
        fail(QStringLiteral("be configured"));
}

void SqliteKeyValueStore::prepareStatements()
{
    m_select = prepare("SELECT type, value FROM entries WHERE key = ?1");
    // One statement, so the value and its revision are read at the same moment.
    m_selectRevised = prepare("SELECT (SELECT revision FROM revisions WHERE key = ?1), entries.type, entries.value "
                              "FROM (SELECT ?1 AS key) AS wanted LEFT JOIN entries ON entries.key = wanted.key");
    m_selectRevision = prepare("SELECT revision FROM revisions WHERE key = ?1");
    m_upsert = prepare("INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
    m_delete = prepare("DELETE FROM entries WHERE key = ?1");
    m_keys = prepare("SELECT key FROM entries ORDER BY key");
    m_dataVersion = prepare("PRAGMA data_version");
}

void SqliteKeyValueStore::close()
{
    for (sqlite3_stmt** statement :
         {&m_select, &m_selectRevised, &m_selectRevision, &m_upsert, &m_delete, &m_keys, &m_dataVersion}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3_stmt* SqliteKeyValueStore::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        fail(QStringLiteral("be read"));
    return statement;
}

void SqliteKeyValueStore::execute(const char* sql, const QString& action)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(action);
}

void SqliteKeyValueStore::removeFiles() const
{
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        ::unlink(QFile::encodeName(m_path + suffix).constData());
}

void SqliteKeyValueStore::fail(const QString& action) const
{
    if (!m_db)
        throwError(m_path, action, QStringLiteral("out of memory"), Cause::StoreUnavailable);
    throwError(m_path, action, QString::fromUtf8(sqlite3_errmsg(m_db)), causeOfDatabaseError(m_db));
}

std::optional<KeyValueStore::Value> SqliteKeyValueStore::value(const QString& key) const
{
    ResetOnExit reset(m_select);
    if (bindText(m_select, 1, key) != SQLITE_OK)
        fail(QStringLiteral("read a value"));
    const int status = sqlite3_step(m_select);
    if (status == SQLITE_DONE)
        return std::nullopt;
    if (status != SQLITE_ROW)
        fail(QStringLiteral("read a value"));

    return typedValue(m_select, 0);
}

KeyValueStore::Value SqliteKeyValueStore::typedValue(sqlite3_stmt* statement, int typeColumn) const
{
    const int storage = sqlite3_column_type(statement, typeColumn + 1);
    switch (sqlite3_column_int(statement, typeColumn)) {
    case kStringType:
        if (storage == SQLITE_TEXT)
            return Value(columnText(statement, typeColumn + 1));
        break;
    case kBoolType:
        if (storage == SQLITE_INTEGER)
            return Value(sqlite3_column_int64(statement, typeColumn + 1) != 0);
        break;
    case kIntegerType:
        if (storage == SQLITE_INTEGER)
            return Value(static_cast<qint64>(sqlite3_column_int64(statement, typeColumn + 1)));
        break;
    }
    throwError(m_path, QStringLiteral("read a value"), QStringLiteral("the stored value has an unknown type"),
               Cause::StoreDamaged);
}

KeyValueStore::Revised SqliteKeyValueStore::revised(const QString& key) const
{
    ResetOnExit reset(m_selectRevised);
    if (bindText(m_selectRevised, 1, key) != SQLITE_OK || sqlite3_step(m_selectRevised) != SQLITE_ROW)
        fail(QStringLiteral("read a value"));
    Revised result;
    result.revision = static_cast<quint64>(sqlite3_column_int64(m_selectRevised, 0));
    if (sqlite3_column_type(m_selectRevised, 1) != SQLITE_NULL)
        result.value = typedValue(m_selectRevised, 1);
    return result;
}

quint64 SqliteKeyValueStore::keyRevision(const QString& key) const
{
    ResetOnExit reset(m_selectRevision);
    if (bindText(m_selectRevision, 1, key) != SQLITE_OK)
        fail(QStringLiteral("read a revision"));
    const int status = sqlite3_step(m_selectRevision);
    if (status == SQLITE_DONE)
        return 0;
    if (status != SQLITE_ROW)
        fail(QStringLiteral("read a revision"));
    return static_cast<quint64>(sqlite3_column_int64(m_selectRevision, 0));
}

void SqliteKeyValueStore::setValue(const QString& key, const Value& value)
{
    ResetOnExit reset(m_upsert);
    int status = bindText(m_upsert, 1, key);
    if (status == SQLITE_OK)
        status = bindTypedValue(m_upsert, value);
    if (status != SQLITE_OK || sqlite3_step(m_upsert) != SQLITE_DONE)
        fail(QStringLiteral("save a value"));
    ++m_revision;
}

void SqliteKeyValueStore::remove(const QString& key)
{
    ResetOnExit reset(m_delete);
    if (bindText(m_delete, 1, key) != SQLITE_OK || sqlite3_step(m_delete) != SQLITE_DONE)
        fail(QStringLiteral("remove a value"));
    ++m_revision;
}

std::unique_ptr<KeyValueStore> SqliteKeyValueStore::openAnother() const
{
    return std::unique_ptr<KeyValueStore>(new SqliteKeyValueStore(m_path, AnotherConnection{}));
}

bool SqliteKeyValueStore::replaceTexts(const QList<TextWrite>& writes)
{
    const QString action = QStringLiteral("save a value");
    // The write lock is taken first, so that what is read is still there when the texts are written.
    execute("BEGIN IMMEDIATE", action);
    try {
        for (const TextWrite& write : writes) {
            if (write.basedOn && keyRevision(write.key) != *write.basedOn) {
                execute("ROLLBACK", action);
                return false;
            }
            ResetOnExit reset(m_upsert);
            int status = bindText(m_upsert, 1, write.key);
            if (status == SQLITE_OK)
                status = sqlite3_bind_int(m_upsert, 2, kStringType);
            // Bound in place: the text may be most of the memory the process holds. A null pointer
            // would bind SQL's NULL, not the empty text.
            if (status == SQLITE_OK)
                status =
                    sqlite3_bind_text64(m_upsert, 3, write.utf8.data() ? write.utf8.data() : "",
                                        static_cast<sqlite3_uint64>(write.utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
            if (status != SQLITE_OK || sqlite3_step(m_upsert) != SQLITE_DONE)
                fail(action);
        }
        execute("COMMIT", action);
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    ++m_revision;
    return true;
}

QStringList SqliteKeyValueStore::keys() const
{
    ResetOnExit reset(m_keys);
    QStringList result;
    int status;
    while ((status = sqlite3_step(m_keys)) == SQLITE_ROW)
        result.append(columnText(m_keys, 0));
    if (status != SQLITE_DONE)
        fail(QStringLiteral("list its keys"));
    return result;
}

quint64 SqliteKeyValueStore::revision() const
{
    // SQLite's data version moves on with every commit of another connection, this process's or
    // another's, but not with this connection's own: those the count of writes here adds.
    ResetOnExit reset(m_dataVersion);
    if (sqlite3_step(m_dataVersion) != SQLITE_ROW)
        fail(QStringLiteral("tell whether it changed"));
    const sqlite3_int64 dataVersion = sqlite3_column_int64(m_dataVersion, 0);
    if (dataVersion != m_dataVersionSeen) {
        m_dataVersionSeen = dataVersion;
        ++m_revision;
    }
    return m_revision;
}
