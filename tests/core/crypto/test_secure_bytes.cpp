/*
 * Tests the SecureBytes helpers and SecretBuffer. The helpers cover byte comparison, zeroing in
 * place, discarding QString contents, strict UTF-8 conversion and counting, base64 SHA-256
 * hashing, a password strength label and random bytes. Most slots are table-driven through a
 * matching _data slot that feeds one helper. Two checks look at raw storage after it is zeroed or
 * released. One of them reads freed memory through the kernel and is skipped where the process
 * memory cannot be read.
 */
#include "core/crypto/secure_bytes.h"
#include "process_memory.h"
#include "test_program.h"

#include <QtTest>

namespace test_secure_bytes {

class TestSecureBytes : public QObject
{
    Q_OBJECT

private slots:
    void equals_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("equal");

        QTest::newRow("two empty arrays") << QByteArray() << QByteArray() << true;
        QTest::newRow("same bytes") << QByteArray("secret") << QByteArray("secret") << true;
        QTest::newRow("different lengths, same prefix") << QByteArray("secret") << QByteArray("secret!") << false;
        QTest::newRow("differs in the first byte") << QByteArray("aecret") << QByteArray("secret") << false;
        QTest::newRow("differs in the last byte") << QByteArray("secreT") << QByteArray("secret") << false;
        QTest::newRow("embedded zero bytes") << QByteArray("a\0b", 3) << QByteArray("a\0c", 3) << false;
    }

    void equals()
    {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QTEST(SecureBytes::equals(left, right), "equal");
        // Both argument orders are checked, so a comparison that stops at the shorter input or
        // favours one side fails.
        QTEST(SecureBytes::equals(right, left), "equal");
    }

    void equalsUtf8ComparesTheEncoding()
    {
        // The bytes are the UTF-8 encoding of "grüß", so the comparison holds only if the QString
        // is encoded before comparing.
        QVERIFY(SecureBytes::equalsUtf8(QByteArray("gr\xc3\xbc\xc3\x9f"), QStringLiteral(u"grüß")));
        QVERIFY(!SecureBytes::equalsUtf8(QByteArray("grus"), QStringLiteral(u"grüß")));
        QVERIFY(SecureBytes::equalsUtf8(QByteArray(), QString()));
    }

    void clearZeroesInPlace()
    {
        QByteArray bytes("password");
        // Gives the array storage of its own, so the pointer taken next is the block that clear
        // must zero.
        bytes.detach();
        const char* storage = bytes.constData();
        SecureBytes::clear(bytes);
        QCOMPARE(bytes, QByteArray(8, '\0'));
        // The same pointer afterwards shows that the bytes were overwritten in place, not
        // reallocated.
        QVERIFY(bytes.constData() == storage);

        SecretBuffer buffer(QByteArrayView("password"));
        SecureBytes::clear(buffer);
        QCOMPARE(buffer.view().toByteArray(), QByteArray(8, '\0'));

        QByteArray empty;
        // An empty array must pass through clear without error and stay empty.
        SecureBytes::clear(empty);
        QVERIFY(empty.isEmpty());
    }

    // Once discarded, the characters are freed: what was left in the freed block is read through
    // the kernel.
    void discardZeroesCharactersNoOtherStringShares()
    {
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        // repeated builds a fresh heap block that no other string shares, unlike the static
        // literal. The probe holds two capital Ds, and any left behind would show in the memory
        // read below.
        QString alone = QStringLiteral("Dz5-discard-probe").repeated(2);
        const auto characters = reinterpret_cast<quintptr>(alone.constData());
        const qsizetype size = alone.size();
        SecureBytes::discard(alone);
        QVERIFY(alone.isEmpty());
        // The size is in QChar units, so the byte count doubles it: 34 characters read as 68
        // bytes.
        QCOMPARE(peekProcessMemory(characters, size * qsizetype(sizeof(QChar))).count('D'), 0);
    }

    void discardLeavesSharedCharactersToTheirOtherHolder()
    {
        QString text = QStringLiteral("Sh6-shared-probe").repeated(2);
        // The copy shares the characters through implicit sharing, so discard must only release
        // its own reference and not zero data the copy still shows.
        const QString other = text;
        SecureBytes::discard(text);
        QVERIFY(text.isEmpty());
        QCOMPARE(other, QStringLiteral("Sh6-shared-probe").repeated(2));
    }

    void utf8RoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("hunter2");
        QTest::newRow("accents and CJK") << QStringLiteral(u"pässwörd密码");
        QTest::newRow("outside the BMP") << QStringLiteral(u"key🔑");
        // A leading U+FEFF must survive both directions and not be stripped as an encoding mark.
        QTest::newRow("leading byte-order mark is kept") << QStringLiteral(u"\uFEFFbom");
        QTest::newRow("empty") << QString();
    }

    void utf8RoundTrip()
    {
        QFETCH(QString, text);
        const SecretBuffer bytes = SecureBytes::fromUtf8(text);
        QCOMPARE(bytes.view().toByteArray(), text.toUtf8());
        QCOMPARE(SecureBytes::toUtf8(bytes.view()), text);
    }

    void toUtf8RejectsMalformedInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray continuation byte") << QByteArray("ab\x80");
        QTest::newRow("sequence cut short") << QByteArray("ab\xe2\x82");
        // 0xC0 0xAF encodes '/' in two bytes where one is required, so strict decoding rejects it.
        QTest::newRow("overlong encoding") << QByteArray("\xc0\xaf");
        // 0xED 0xA0 0x80 would decode to the surrogate U+D800, which UTF-8 may not encode.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("invalid lead byte") << QByteArray("\xff");
    }

    void toUtf8RejectsMalformedInput()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(InvalidUtf8Error, SecureBytes::toUtf8(bytes));
    }

    void hashBase64IsSha256()
    {
        QCOMPARE(SecureBytes::hashBase64(QByteArrayView("abc")),
                 QStringLiteral("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="));
        // The second check covers empty input, which still yields a full 44-character digest.
        QCOMPARE(SecureBytes::hashBase64(QByteArrayView()),
                 QStringLiteral("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="));
    }

    void utf8CharacterCount_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QByteArray() << qsizetype(0);
        QTest::newRow("ascii") << QByteArray("abc") << qsizetype(3);
        QTest::newRow("two, three and four byte characters") << QStringLiteral(u"é€🔑").toUtf8() << qsizetype(3);
        // The count works per lead byte: a lone lead counts as one even with its continuation
        // bytes missing, each stray continuation byte counts by itself, and the invalid 0xF8 plus
        // 'a' makes two.
        QTest::newRow("lone three-byte lead counts once") << QByteArray("\xe2") << qsizetype(1);
        QTest::newRow("stray continuation bytes count one each") << QByteArray("\x80\x80") << qsizetype(2);
        QTest::newRow("invalid lead byte") << QByteArray("\xf8"
                                                         "a")
                                           << qsizetype(2);
    }

    void utf8CharacterCount()
    {
        QFETCH(QByteArray, bytes);
        QTEST(SecureBytes::utf8CharacterCount(bytes), "count");
    }

    void passwordStrengthLabel_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << QString() << QStringLiteral("weak");
        // Five characters from all four classes still rate weak. The rows name a score for the
        // rest: 1 and 2 are weak, 3 and 4 medium, 5 strong.
        QTest::newRow("five characters of every class") << QStringLiteral("aB3$x") << QStringLiteral("weak");
        QTest::newRow("six lower-case letters, score 1") << QStringLiteral("abcdef") << QStringLiteral("weak");
        QTest::newRow("six letters and two digits, score 3") << QStringLiteral("abcdef12") << QStringLiteral("medium");
        QTest::newRow("eight of all four classes, score 5") << QStringLiteral("Abcdef1!") << QStringLiteral("strong");
        QTest::newRow("sixteen lower-case letters, score 4")
            << QStringLiteral("abcdefghijklmnop") << QStringLiteral("medium");
        // Sixteen UTF-8 bytes count as eight characters, and the accented letters add no class.
        QTest::newRow("eight two-byte letters count as eight characters, score 2")
            << QStringLiteral(u"éééééééé") << QStringLiteral("weak");
        QTest::newRow("twelve letters and digits, score 4")
            << QStringLiteral("abcdefghij12") << QStringLiteral("medium");
        QTest::newRow("twelve of three classes, score 5") << QStringLiteral("Abcdefghij12") << QStringLiteral("strong");
    }

    void passwordStrengthLabel()
    {
        QFETCH(QString, password);
        // The label is computed from UTF-8 bytes, so the character counting above decides the
        // length.
        QTEST(SecureBytes::passwordStrengthLabel(password.toUtf8()), "label");
    }

    void secretBufferZeroesWhatItDrops()
    {
        SecretBuffer buffer(QByteArrayView("abcdef"));
        const char* storage = buffer.data();
        buffer.truncate(2);
        QCOMPARE(buffer.view().toByteArray(), QByteArray("ab"));
        // Reading through the old pointer works because truncate keeps the allocation and zeroes
        // only bytes 2 to 5.
        QCOMPARE(QByteArray(storage + 2, 4), QByteArray(4, '\0'));

        SecretBuffer moved = std::move(buffer);
        // The moved-from buffer is left empty, so nothing readable is left behind in it.
        QVERIFY(buffer.isEmpty());
        QCOMPARE(moved.view().toByteArray(), QByteArray("ab"));
    }

    void randomBytesDiffer()
    {
        const SecretBuffer first = SecureBytes::random(16);
        const SecretBuffer second = SecureBytes::random(16);
        QCOMPARE(first.size(), qsizetype(16));
        // Two 16-byte draws match only with probability 2^-128, so a match means the source is not
        // random.
        QVERIFY(!SecureBytes::equals(first.view(), second.view()));
    }
};

} // namespace test_secure_bytes

QUILLBOX_TEST_GUILESS_MAIN(test_secure_bytes::TestSecureBytes)
#include "test_secure_bytes.moc"
