#include "address_sanitizer.h"
#include "process_memory.h"

#include <QString>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

// A freed block's first two words hold the C library's own list links, which it writes after the
// scrub: a mangled pointer and a random key, whose bytes match a test's pattern now and then.
constexpr int kAllocatorLinks = 2 * int(sizeof(void*));

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestFreedMemoryScrub : public QObject
{
    Q_OBJECT

private slots:
    void init() { SKIP_UNLESS_PROCESS_MEMORY_READABLE(); }

    void aFreedBlockKeepsNoneOfItsBytes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 24;
        QTest::newRow("page") << 4096;
        QTest::newRow("large") << (1 << 20);
    }

    // A large block may be unmapped when freed instead; then nothing of it can be read at all.
    void aFreedBlockKeepsNoneOfItsBytes()
    {
        QFETCH(int, size);
        auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
        QVERIFY(block != nullptr);
        std::memset(block, 'S', static_cast<std::size_t>(size));
        const auto address = reinterpret_cast<quintptr>(block);
        QCOMPARE(peekProcessMemory(address, size).count('S'), size);
        std::free(block);
        QCOMPARE(peekProcessMemory(address + kAllocatorLinks, size - kAllocatorLinks).count('S'), 0);
    }

    void aBlockThatMovesLeavesNothingBehind()
    {
        auto* block = static_cast<char*>(std::malloc(32));
        QVERIFY(block != nullptr);
        std::memset(block, 'R', 32);
        const auto address = reinterpret_cast<quintptr>(block);
        auto* moved = static_cast<char*>(std::realloc(block, 1 << 16));
        QVERIFY(moved != nullptr);
        QCOMPARE(QByteArray(moved, 32), QByteArray(32, 'R'));
        if (reinterpret_cast<quintptr>(moved) != address)
            QCOMPARE(peekProcessMemory(address + kAllocatorLinks, 32 - kAllocatorLinks).count('R'), 0);
        std::free(moved);
    }

    // The C library maps a large block on its own and unmaps it when freed; scrubbing it first
    // would bring every page of it into memory, used or not.
    void aLargeMappedBlockIsLeftAlone()
    {
#if defined(QUILLBOX_ADDRESS_SANITIZER)
        QSKIP("the sanitizer's allocator scrubs every block it owns");
#endif
        constexpr std::size_t size = std::size_t(256) << 20;
        const long peakBefore = peakResidentKilobytes();
        auto* block = static_cast<char*>(std::malloc(size));
        QVERIFY(block != nullptr);
        std::memset(block, 'M', 4096);
        const auto address = reinterpret_cast<quintptr>(block);
        std::free(block);
        QVERIFY(peekProcessMemory(address, 4096).isEmpty());
        QVERIFY2(peakResidentKilobytes() - peakBefore < 64 * 1024, "freeing the block touched its pages");
    }

    void aStringsCharactersGoWithIt()
    {
        quintptr characters = 0;
        qsizetype size = 0;
        {
            const QString secret = QStringLiteral("Zk4-freed-string-probe").repeated(3);
            characters = reinterpret_cast<quintptr>(secret.constData());
            size = secret.size();
        }
        QCOMPARE(peekProcessMemory(characters, size * 2).count('Z'), 0);
    }
};

QTEST_MAIN(TestFreedMemoryScrub)
#include "test_freed_memory_scrub.moc"
