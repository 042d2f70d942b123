/*
 * Checks that a PasscodeEntry zeroes the bytes of the digits it drops, by reading the entry's
 * buffer straight from process memory after clear() or removeLast(). Each data row gives the typed
 * digits, how many to remove (-1 meaning a clear) and the six bytes the buffer must hold
 * afterwards.
 */
#include "core/lock/passcode_entry.h"
#include "process_memory.h"
#include "test_program.h"

#include <QTest>

namespace test_passcode_entry {

// The typed digits live in one buffer; what the entry drops must be gone from it, not only from
// its count.
class TestPasscodeEntry : public QObject
{
    Q_OBJECT

private slots:
    void droppedDigitsAreZeroedInTheBuffer_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("cleared when full") << QByteArray("738291") << -1 << QByteArray(6, '\0');
        QTest::newRow("cleared halfway") << QByteArray("738") << -1 << QByteArray(6, '\0');
        QTest::newRow("last two removed") << QByteArray("738291") << 2 << QByteArray("7382\0\0", 6);
    }

    void droppedDigitsAreZeroedInTheBuffer()
    {
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        QFETCH(QByteArray, typed);
        QFETCH(int, removed);
        QFETCH(QByteArray, left);
        PasscodeEntry entry;
        for (const char digit : typed)
            QVERIFY(entry.append(digit));
        // The address is taken before anything is dropped, so the raw read later looks at the same
        // bytes that held the digits.
        const auto buffer = reinterpret_cast<quintptr>(entry.digits().data());

        if (removed < 0) {
            entry.clear();
        } else {
            for (int i = 0; i < removed; ++i)
                entry.removeLast();
        }

        // Only the first size() bytes are compared here; for example, six typed and two removed
        // leaves a size of 4, so the expected value is "7382".
        QCOMPARE(entry.digits().toByteArray(), left.first(entry.size()));
        // The raw read covers all kLength bytes, so a dropped position fails unless it is actually
        // zero.
        QCOMPARE(peekProcessMemory(buffer, PasscodeEntry::kLength), left);
    }
};

} // namespace test_passcode_entry

QUILLBOX_TEST_GUILESS_MAIN(test_passcode_entry::TestPasscodeEntry)
#include "test_passcode_entry.moc"
