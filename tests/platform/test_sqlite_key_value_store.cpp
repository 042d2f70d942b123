/*
 * Tests SqliteKeyValueStore, a store of text, bool and 64-bit integer values by key in one SQLite
 * file, using a fresh temporary folder for each test. The tests cover types surviving a reopen, a
 * store-wide version that changes on every write by any connection, and per-key revisions that
 * move on by one with each write or removal, which replaceText and replaceTexts use as a
 * compare-and-set precondition. Other tests hold the store's write lock through StoreWriteLock to
 * check waiting and refusal, and open the file with raw sqlite3 calls to make older tables,
 * triggers or foreign databases. The last group checks which PlatformError cause each unusable,
 * unwritable or missing location gives, and that such files are left unchanged.
 */
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform_error.h"
#include "store_write_lock.h"
#include "test_program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

namespace test_sqlite_key_value_store {

using Value = KeyValueStore::Value;

class TestSqliteKeyValueStore : public QObject
{
    Q_OBJECT

private:
    // Made anew by init for each test function, so every test starts with no store file.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString storePath() const { return m_dir->filePath(QStringLiteral("quillbox.sqlite3")); }

    // Maps a QVariant from a data row to the store's Value variant; every type other than QString
    // and Bool goes through toLongLong, which is how the qint64 rows are turned into integers.
    static Value toValue(const QVariant& variant)
    {
        switch (variant.typeId()) {
        case QMetaType::QString:
            return variant.toString();
        case QMetaType::Bool:
            return variant.toBool();
        default:
            return variant.toLongLong();
        }
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing the returned count with the size catches a short write as well as a failed
        // one.
        QCOMPARE(file.write(bytes), bytes.size());
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file reads as an empty array, so a later comparison fails
        // instead of the helper throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Runs after every test function, failed ones included, so a QUILLBOX_DATA_DIR set by one test
    // does not reach the next.
    void cleanup() { qunsetenv("QUILLBOX_DATA_DIR"); }

    void valuesKeepTheirTypeAcrossReopen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("empty text") << QStringLiteral("empty") << QVariant(QStringLiteral(""));
        QTest::newRow("unicode text") << QStringLiteral("app_locale") << QVariant(QStringLiteral("中文 – ünïcødé 🔑"));
        // Quotes and SQL-like text in both key and value have to round-trip unchanged.
        QTest::newRow("quotes in key and text")
            << QStringLiteral("it's \"x\"'; DROP TABLE entries; --") << QVariant(QStringLiteral("'\"`\\"));
        QTest::newRow("slashes and dots in key") << QStringLiteral("user-info-/a/b.c") << QVariant(QStringLiteral("v"));
        // The embedded NUL must not cut the text: "a", NUL, "b" stays three characters.
        QTest::newRow("text with a NUL") << QStringLiteral("nul")
                                         << QVariant(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"));
        // 1 << 20 gives a text of 1,048,576 characters.
        QTest::newRow("large document") << QStringLiteral("vault_categories")
                                        << QVariant(QString(1 << 20, QLatin1Char('x')));
        QTest::newRow("true") << QStringLiteral("flag") << QVariant(true);
        QTest::newRow("false") << QStringLiteral("flag") << QVariant(false);
        QTest::newRow("zero") << QStringLiteral("n") << QVariant(qint64(0));
        QTest::newRow("one") << QStringLiteral("n") << QVariant(qint64(1));
        QTest::newRow("negative") << QStringLiteral("n") << QVariant(qint64(-42));
        // The int64 extremes check that no bits are lost on the way through the file.
        QTest::newRow("largest") << QStringLiteral("n") << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest") << QStringLiteral("n") << QVariant(std::numeric_limits<qint64>::min());
    }

    void valuesKeepTheirTypeAcrossReopen()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const Value expected = toValue(value);

        {
            SqliteKeyValueStore store(storePath());
            store.setValue(key, expected);
            // The store is closed at the end of this block, so the reopen below has to read the
            // value from the file, not from anything the first connection kept.
            QVERIFY(store.value(key) == expected);
        }
        SqliteKeyValueStore reopened(storePath());
        const auto read = reopened.value(key);
        QVERIFY2(read.has_value(), "value lost across reopen");
        QVERIFY2(*read == expected, "value or type changed across reopen");
        // Read as any other type, the value is absent.
        QCOMPARE(reopened.string(key).has_value(), std::holds_alternative<QString>(expected));
        // Each typed getter answers only for the type stored: a bool row, for example, has a value
        // through boolean() and none through string() or integer().
        QCOMPARE(reopened.boolean(key).has_value(), std::holds_alternative<bool>(expected));
        QCOMPARE(reopened.integer(key).has_value(), std::holds_alternative<qint64>(expected));
    }

    void overwriteRemoveAndKeys()
    {
        SqliteKeyValueStore store(storePath());
        QVERIFY(store.keys().isEmpty());
        QVERIFY(!store.value(QStringLiteral("missing")).has_value());

        store.setString(QStringLiteral("b"), QStringLiteral("text"));
        // Writing an integer over a text replaces the type as well, so string() below finds
        // nothing for "b".
        store.setInteger(QStringLiteral("b"), 7);
        store.setBool(QStringLiteral("a"), true);
        QCOMPARE(store.integer(QStringLiteral("b")), std::optional<qint64>(7));
        QVERIFY(!store.string(QStringLiteral("b")).has_value());
        // Keys come back in key order, not write order: "b" was written first yet "a" is listed
        // first.
        QCOMPARE(store.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        store.remove(QStringLiteral("b"));
        // Removing a key that was never written is accepted as a no-op.
        store.remove(QStringLiteral("never written"));
        QCOMPARE(store.keys(), QStringList{QStringLiteral("a")});
        // A fresh connection confirms the removal reached the file.
        QVERIFY(!SqliteKeyValueStore(storePath()).contains(QStringLiteral("b")));
    }

    void newStoreIsPrivateAndWriteAheadLogged()
    {
        SqliteKeyValueStore store(storePath());
        store.setBool(QStringLiteral("x"), true);
        // The mask covers group and other read and write; the result must be empty, so only the
        // owner has access.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(storePath()) & others, QFile::Permissions());
        // The "-wal" file beside the store exists while a connection is open in write-ahead log
        // mode.
        QVERIFY2(QFile::exists(storePath() + QStringLiteral("-wal")), "the store does not use write-ahead logging");
    }

    // A reader that keeps what it read must learn of every write, also one by another instance of
    // the app through a connection of its own.
    void theVersionMovesOnWithEveryWriteOfEitherConnection()
    {
        SqliteKeyValueStore store(storePath());
        SqliteKeyValueStore other(storePath());
        // Reading does not change the version; only writes do.
        const KeyValueStore::Version start = store.version();
        store.value(QStringLiteral("k"));
        QVERIFY(store.version() == start);

        store.setString(QStringLiteral("k"), QStringLiteral("mine"));
        const KeyValueStore::Version afterOwnWrite = store.version();
        QVERIFY(afterOwnWrite != start);
        QVERIFY(store.version() == afterOwnWrite);

        other.remove(QStringLiteral("k"));
        // A removal made through the other connection changes what this connection reports.
        QVERIFY(store.version() != afterOwnWrite);
        // The two connections report different versions even after the same write, so a version is
        // only compared with earlier values from the same connection.
        QVERIFY(store.version() != other.version());
    }

    // Another instance of the app holds the write lock while it stores a document: a write here
    // waits that out.
    void aWriteWaitsOutALockHeldForAMoment()
    {
        SqliteKeyValueStore store(storePath());
        store.setString(QStringLiteral("k"), QStringLiteral("before"));
        // Holds the write lock on the same file and lets it go after 100 ms; setString below has
        // to wait that out and then succeed.
        StoreWriteLock lock(storePath());
        QVERIFY(lock.isHeld());
        lock.releaseAfter(std::chrono::milliseconds(100));

        store.setString(QStringLiteral("k"), QStringLiteral("after"));
        QCOMPARE(store.string(QStringLiteral("k")), std::optional<QString>(QStringLiteral("after")));
    }

    // The writes run on the window's thread: a lock that is held on is given up on before the
    // window is seen to stop, and the stored value stays.
    void aWriteAgainstALockHeldOnIsRefusedWellUnderASecond()
    {
        SqliteKeyValueStore store(storePath());
        store.setString(QStringLiteral("k"), QStringLiteral("before"));
        StoreWriteLock lock(storePath());
        QVERIFY(lock.isHeld());

        QElapsedTimer waited;
        waited.start();
        // The lock is held through the whole write, so setString throws PlatformError, and the
        // timer checks it gave up in less than 1000 ms.
        QVERIFY_THROWS_EXCEPTION(PlatformError, store.setString(QStringLiteral("k"), QStringLiteral("after")));
        QVERIFY2(waited.elapsed() < 1000, qPrintable(QStringLiteral("waited %1 ms").arg(waited.elapsed())));
        // A read still works while the lock is held, and the refused write left "before" in place.
        QCOMPARE(store.string(QStringLiteral("k")), std::optional<QString>(QStringLiteral("before")));
    }

    // A text replaced through another connection, as a worker thread writes a large vault: written
    // only while its key is at the revision it was based on, seen by the first connection.
    void aReplacementIsWrittenOnlyOverTheRevisionItWasBasedOn()
    {
        SqliteKeyValueStore store(storePath());
        store.setString(QStringLiteral("k"), QStringLiteral("before"));
        // A second connection to the same file, used here in place of the worker's.
        const std::unique_ptr<KeyValueStore> other = store.openAnother();
        const KeyValueStore::Version version = store.version();
        // Returns the value and its revision read together; after one setString the revision is 1.
        const KeyValueStore::Revised before = store.revised(QStringLiteral("k"));
        QCOMPARE(before.value, std::optional<Value>(QStringLiteral("before")));

        // Succeeds only because the key is still at the revision given; the key then moves from
        // revision 1 to 2.
        QVERIFY(other->replaceText(QStringLiteral("k"), "\xc3\xa9t\xc3\xa9", before.revision));
        QCOMPARE(store.string(QStringLiteral("k")), std::optional<QString>(QStringLiteral("\u00e9t\u00e9")));
        QCOMPARE(store.keyRevision(QStringLiteral("k")), before.revision + 1);
        QVERIFY(store.version() != version);

        // The same revision 1 is now stale and refused; an absent key is at revision 0, so a
        // precondition of 1 refuses it too, and nothing is created.
        QVERIFY(!other->replaceText(QStringLiteral("k"), "after", before.revision));
        QVERIFY(!other->replaceText(QStringLiteral("absent"), "after", before.revision));
        QCOMPARE(store.string(QStringLiteral("k")), std::optional<QString>(QStringLiteral("\u00e9t\u00e9")));
        QVERIFY(!store.contains(QStringLiteral("absent")));
        // With no revision given there is no precondition, and an empty byte view stores an empty
        // text, which reads back as present.
        QVERIFY(store.replaceText(QStringLiteral("empty"), QByteArrayView(), std::nullopt));
        QCOMPARE(store.string(QStringLiteral("empty")), std::optional<QString>(QString()));
    }

    // Two connections, as the window's and the pool's, or two instances: every write and removal
    // of either moves the key's revision on by one, also one that stores the same text again, so a
    // writer based on the text before never lands after it.
    void aKeysRevisionMovesOnWithEveryWriteOfEitherConnection()
    {
        SqliteKeyValueStore store(storePath());
        const std::unique_ptr<KeyValueStore> pool = store.openAnother();
        const QString key = QStringLiteral("k");
        // A key never written reads as revision 0 with no value.
        QCOMPARE(store.revised(key).revision, quint64(0));
        QCOMPARE(store.revised(key).value, std::nullopt);

        store.setString(key, QStringLiteral("a"));
        // Trace: setString moved the key to 1, this replace at 1 moves it to 2, the window's
        // replace at 1 is then stale, its replace at 2 with the same text moves it to 3, setBool
        // to 4 and remove to 5.
        QVERIFY(pool->replaceText(key, "b", 1));
        QVERIFY(!store.replaceText(key, "stale", 1));
        QVERIFY(store.replaceText(key, "b", 2));
        pool->setBool(key, true);
        QCOMPARE(store.revised(key).revision, quint64(4));
        QCOMPARE(store.revised(key).value, std::optional<Value>(true));
        store.remove(key);
        QCOMPARE(pool->revised(key).revision, quint64(5));
        QCOMPARE(pool->revised(key).value, std::nullopt);
        // A key that was never written stays at revision 0.
        QCOMPARE(store.keyRevision(QStringLiteral("other")), quint64(0));

        // Both connections had a write based on revision 5 ready: the first one lands, the other
        // is refused.
        QVERIFY(pool->replaceText(key, "pool", 5));
        // The pool's write moved the key from 5 to 6, so the window's precondition of 5 no longer
        // holds.
        QVERIFY(!store.replaceText(key, "window", 5));
        QCOMPARE(SqliteKeyValueStore(storePath()).string(key), std::optional<QString>(QStringLiteral("pool")));
    }

    // A store written before revisions were kept opens as it is: its values at revision 0, which
    // the first write moves on. A writer that knows nothing of revisions (that earlier version,
    // run again on the same file) moves them on all the same.
    void aStoreFromBeforeRevisionsOpensWithItsKeysAtRevisionZero()
    {
        sqlite3* db = nullptr;
        // Builds the older three-column layout by hand, with no revisions, before the class ever
        // opens the file.
        QCOMPARE(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                              "INSERT INTO entries VALUES ('vault', 0, 'old text')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);

        SqliteKeyValueStore store(storePath());
        const KeyValueStore::Revised read = store.revised(QStringLiteral("vault"));
        QCOMPARE(read.value, std::optional<Value>(QStringLiteral("old text")));
        // An existing key from the older layout starts at revision 0; the replace below moves it
        // to 1, so a second precondition of 0 is stale.
        QCOMPARE(read.revision, quint64(0));
        QVERIFY(store.replaceText(QStringLiteral("vault"), "new text", 0));
        QVERIFY(!store.replaceText(QStringLiteral("vault"), "stale", 0));

        // This update goes through the raw sqlite3 handle and not through the class, yet the
        // revision still moves from 1 to 2, so it is moved on inside the database itself.
        QCOMPARE(sqlite3_exec(db, "UPDATE entries SET value = 'by an earlier version' WHERE key = 'vault'", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(!store.replaceText(QStringLiteral("vault"), "based on new text", 1));
        QCOMPARE(store.string(QStringLiteral("vault")),
                 std::optional<QString>(QStringLiteral("by an earlier version")));
        // Revision 2: one move from the replace at 0, one from the raw update.
        QCOMPARE(SqliteKeyValueStore(storePath()).keyRevision(QStringLiteral("vault")), quint64(2));
    }

    // Another program, or another instance of the app, holds the write lock while the app starts:
    // a store that has all it needs opens at once, reading beside the writer.
    void aStoreHeldByAnotherConnectionOpensAtOnce()
    {
        // This temporary store writes and closes before the lock is taken, so the file already has
        // everything it needs.
        SqliteKeyValueStore(storePath()).setString(QStringLiteral("k"), QStringLiteral("stored"));
        StoreWriteLock lock(storePath());
        QVERIFY(lock.isHeld());
        QElapsedTimer waited;
        waited.start();

        // Opening, with the lock held elsewhere, has to finish in under a second and still read
        // the stored value.
        const SqliteKeyValueStore store(storePath());

        QVERIFY2(waited.elapsed() < 1000, qPrintable(QStringLiteral("waited %1 ms").arg(waited.elapsed())));
        QCOMPARE(store.string(QStringLiteral("k")), std::optional<QString>(QStringLiteral("stored")));
        // Opening neither took nor broke the other holder's lock.
        QVERIFY(lock.isHeld());
    }

    // A store from before revisions needs the write lock once, to add them: the start waits out a
    // lock held for a moment, and tells one held on as a busy store, never as a failing disk.
    void aStoreFromBeforeRevisionsWaitsForTheWriteLockOrSaysItIsBusy_data()
    {
        QTest::addColumn<bool>("releasedSoon");
        QTest::newRow("held for a moment") << true;
        QTest::newRow("held on") << false;
    }

    void aStoreFromBeforeRevisionsWaitsForTheWriteLockOrSaysItIsBusy()
    {
        QFETCH(bool, releasedSoon);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
        // An older store in write-ahead log mode; adding revisions to it needs the write lock,
        // which is taken below.
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA journal_mode=WAL;"
                              "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                              "INSERT INTO entries VALUES ('vault', 0, 'old text')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        StoreWriteLock lock(storePath());
        QVERIFY(lock.isHeld());
        // Let go after 300 ms in the first row only; in the second row the lock stays held until
        // the test ends.
        if (releasedSoon)
            lock.releaseAfter(std::chrono::milliseconds(300));

        try {
            SqliteKeyValueStore store(storePath());
            // Reached only when the open succeeded, which the held-on row must not allow.
            QVERIFY2(releasedSoon, "a store whose revisions could not be made was opened");
            QCOMPARE(store.revised(QStringLiteral("vault")).value, std::optional<Value>(QStringLiteral("old text")));
            QVERIFY(store.replaceText(QStringLiteral("vault"), "new text", 0));
            QCOMPARE(store.keyRevision(QStringLiteral("vault")), quint64(1));
        } catch (const PlatformError& error) {
            QVERIFY2(!releasedSoon, error.what());
            // A lock held on is reported as StoreBusy with the store's path, not as a damaged
            // store or a failing disk.
            QCOMPARE(error.cause(), PlatformError::Cause::StoreBusy);
            QCOMPARE(error.location(), storePath());
        }
    }

    // A write of several keys is one transaction: a precondition that disagrees or a key the
    // database refuses, even the last one, leaves every key as it was.
    void aWriteOfSeveralKeysIsWholeOrNothing_data()
    {
        QTest::addColumn<bool>("refusedByTheDatabase");
        QTest::newRow("the second key moved on") << false;
        QTest::newRow("the database refuses the second key") << true;
    }

    void aWriteOfSeveralKeysIsWholeOrNothing()
    {
        QFETCH(bool, refusedByTheDatabase);
        SqliteKeyValueStore store(storePath());
        store.setString(QStringLiteral("first"), QStringLiteral("old 1"));
        store.setString(QStringLiteral("second"), QStringLiteral("old 2"));
        // The trigger aborts any UPDATE of the row keyed "second"; it is made through a separate
        // raw connection, which is closed before the write.
        if (refusedByTheDatabase) {
            // As a full disk refuses what comes after the first page written.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TRIGGER refuse_second BEFORE UPDATE ON entries WHEN NEW.key = 'second' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        // In the first row the second key's precondition is one less than its real revision, while
        // the first key's is right, so the refusal comes only from the last key, after the first
        // could already have been written.
        const quint64 second = store.keyRevision(QStringLiteral("second"));
        const QList<KeyValueStore::TextWrite> writes{
            {QStringLiteral("first"), "new 1", store.keyRevision(QStringLiteral("first"))},
            {QStringLiteral("second"), "new 2", refusedByTheDatabase ? second : second - 1}};

        // A refusal by the database throws, while a precondition that disagrees returns false;
        // either way the first key keeps "old 1".
        if (refusedByTheDatabase)
            QVERIFY_THROWS_EXCEPTION(PlatformError, store.replaceTexts(writes));
        else
            QVERIFY(!store.replaceTexts(writes));

        QCOMPARE(store.string(QStringLiteral("first")), std::optional<QString>(QStringLiteral("old 1")));
        QCOMPARE(store.string(QStringLiteral("second")), std::optional<QString>(QStringLiteral("old 2")));
        // The store goes on taking writes.
        store.setString(QStringLiteral("first"), QStringLiteral("later"));
        // A separate connection reads "later", so the failed write of several keys left nothing
        // behind that keeps later writes out of the file.
        QCOMPARE(SqliteKeyValueStore(storePath()).string(QStringLiteral("first")),
                 std::optional<QString>(QStringLiteral("later")));
    }

    void aWriteOfSeveralKeysStoresThemAll()
    {
        SqliteKeyValueStore store(storePath());
        // Writes given with no revision carry no precondition here, and both keys land.
        QVERIFY(store.replaceTexts({{QStringLiteral("a"), "1"}, {QStringLiteral("b"), "2"}}));
        const SqliteKeyValueStore reopened(storePath());
        QCOMPARE(reopened.string(QStringLiteral("a")), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(reopened.string(QStringLiteral("b")), std::optional<QString>(QStringLiteral("2")));
    }

    // The worker's connection waits for another instance longer than the window's own could, so a
    // large write is not refused for a lock held a little longer than a moment.
    void aWorkersWriteWaitsOutALockTheWindowWouldGiveUpOn()
    {
        SqliteKeyValueStore store(storePath());
        const std::unique_ptr<KeyValueStore> other = store.openAnother();
        StoreWriteLock lock(storePath());
        QVERIFY(lock.isHeld());
        // Held for 600 ms, longer than the window's connection is allowed to wait; the connection
        // from openAnother has to wait it out and succeed.
        lock.releaseAfter(std::chrono::milliseconds(600));

        QVERIFY(other->replaceText(QStringLiteral("k"), "after", std::nullopt));
        QCOMPARE(store.string(QStringLiteral("k")), std::optional<QString>(QStringLiteral("after")));
    }

    void anotherConnectionToAStoreWhoseFileWentIsRefused()
    {
        SqliteKeyValueStore store(storePath());
        // The file is deleted while the first connection is still open; openAnother must throw
        // instead of making a new, empty file.
        QVERIFY(QFile::remove(storePath()));
        QVERIFY_THROWS_EXCEPTION(PlatformError, store.openAnother());
        QVERIFY(!QFileInfo::exists(storePath()));
    }

    void unusableFileIsRefusedAndLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");

        QByteArray garbage(8192, Qt::Uninitialized);
        // Seed 7 makes the same 8192 bytes on every run; fillRange fills 8192 / 4 = 2048 32-bit
        // words.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
        QTest::newRow("random bytes") << garbage << QStringLiteral("not a database");
        QTest::newRow("short text") << QByteArrayLiteral("{\"vault\": []}\n") << QStringLiteral("not a database");

        // A real SQLite file of some other program.
        QTemporaryDir scratch;
        // A real SQLite file without the store's table is refused for a different reason than
        // bytes that are no database at all.
        const QByteArray foreign = QFile::encodeName(scratch.filePath(QStringLiteral("other.db")));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(foreign.constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (id INTEGER, body TEXT); INSERT INTO notes VALUES (1, 'keep me')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QTest::newRow("another program's database")
            << readFile(QFile::decodeName(foreign)) << QStringLiteral("not a Quillbox settings store");
    }

    void unusableFileIsRefusedAndLeftUntouched()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        writeFile(storePath(), contents);

        try {
            SqliteKeyValueStore store(storePath());
            QFAIL("an unusable file was opened as a store");
        } catch (const PlatformError& error) {
            const QString message = QString::fromUtf8(error.what());
            // The message has to name both the reason and the file's path, so the user can tell
            // which file is at fault.
            QVERIFY2(message.contains(reason) && message.contains(storePath()), qPrintable(message));
            QCOMPARE(error.cause(), PlatformError::Cause::StoreDamaged);
            QCOMPARE(error.location(), storePath());
        }
        // The refused file is byte for byte unchanged.
        QCOMPARE(readFile(storePath()), contents);
        // The folder holds only the refused file: no journal or write-ahead log files were left
        // beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("quillbox.sqlite3")});
    }

    // The table is made in a transaction whose journal cannot be created where a folder stands.
    void aFailedFirstCreationLeavesNoFileBehind()
    {
        // A folder with the rollback journal's name means the journal cannot be created, so the
        // first transaction fails.
        const QString journal = storePath() + QStringLiteral("-journal");
        QVERIFY(QDir().mkdir(journal));

        QVERIFY_THROWS_EXCEPTION(PlatformError, SqliteKeyValueStore{storePath()});

        // The store file made for the failed creation is removed again, not left behind empty.
        QVERIFY2(!QFile::exists(storePath()), "an empty store file was left behind");
        QVERIFY(QFileInfo(journal).isDir());
        QDir().rmdir(journal);
        // Once the folder is gone, a store opens and writes normally at the same path.
        SqliteKeyValueStore(storePath()).setString(QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(SqliteKeyValueStore(storePath()).string(QStringLiteral("k")), std::optional<QString>(u"v"_qs));
    }

    void aStoreThatMayNotBeWrittenIsRefusedAsNotPermitted()
    {
        // The root user ignores permission bits, so the refusal could not happen.
        if (::geteuid() == 0)
            QSKIP("root may write to any file");
        SqliteKeyValueStore(storePath()).setString(QStringLiteral("k"), QStringLiteral("v"));
        // Owner read only: the store cannot be written, so opening it has to fail as
        // StoreNotPermitted, and the file stays.
        QVERIFY(QFile::setPermissions(storePath(), QFile::ReadOwner));

        try {
            SqliteKeyValueStore store(storePath());
            QFAIL("a read-only store was opened");
        } catch (const PlatformError& error) {
            QCOMPARE(error.cause(), PlatformError::Cause::StoreNotPermitted);
            QCOMPARE(error.location(), storePath());
        }
        QVERIFY(QFile::exists(storePath()));
    }

    void unwritableLocationThrows()
    {
        // A regular file where a folder should be: no store can be made there, not even by root.
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        writeFile(blocker, "x");
        // A store path under a regular file cannot be made; the same holds for openDefault when
        // QUILLBOX_DATA_DIR points beneath that file.
        QVERIFY_THROWS_EXCEPTION(PlatformError, SqliteKeyValueStore(blocker + QStringLiteral("/quillbox.sqlite3")));

        qputenv("QUILLBOX_DATA_DIR", QFile::encodeName(blocker + QStringLiteral("/data")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, SqliteKeyValueStore::openDefault());
    }

    void defaultStoreIsMadeInAPrivateDataFolder()
    {
        const QString dataDir = m_dir->filePath(QStringLiteral("nested/data"));
        qputenv("QUILLBOX_DATA_DIR", QFile::encodeName(dataDir));
        // The default path is QUILLBOX_DATA_DIR with "/quillbox.sqlite3" appended.
        QCOMPARE(SqliteKeyValueStore::defaultPath(), dataDir + QStringLiteral("/quillbox.sqlite3"));

        // openDefault makes the missing "nested/data" folders before it creates the store.
        SqliteKeyValueStore::openDefault()->setString(QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(SqliteKeyValueStore(SqliteKeyValueStore::defaultPath()).string(QStringLiteral("k")),
                 std::optional<QString>(QStringLiteral("v")));
        // The data folder gives no group read and no read or search access to others.
        QCOMPARE(QFile::permissions(dataDir) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
    }
};

} // namespace test_sqlite_key_value_store

QUILLBOX_TEST_GUILESS_MAIN(test_sqlite_key_value_store::TestSqliteKeyValueStore)
#include "test_sqlite_key_value_store.moc"
