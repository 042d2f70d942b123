/*
 * Tests the TOTP code path end to end: published vectors under three digests, digit padding and
 * the digit limit, the period fallback, algorithm name normalization, the cleaning, decoding and
 * encoding of Base32, error messages, secret generation, seconds left in a period, and HMAC with
 * short and long keys. generateCode and remainingSeconds read the time from the PlatformFixture
 * clock, while generateCodeAt takes it as an argument; several tests check that the two paths
 * agree.
 */
#include "core/text/format_error.h"
#include "core/totp/otp_hmac.h"
#include "core/totp/totp_parameters.h"
#include "core/totp/totp_service.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QRandomGenerator>
#include <QTest>
#include <array>
#include <functional>
#include <limits>

namespace test_totp_codes {

namespace {

// RFC 6238, appendix B: the 20-, 32- and 64-byte ASCII keys "1234567890..." as Base32.
const QString kSha1Key = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const QString kSha256Key = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA");
const QString kSha512Key =
    QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"
                   "GEZDGNBVGY3TQOJQGEZDGNA");

QDateTime utcSeconds(qint64 seconds)
{
    // Builds the instant that is the given count of seconds after the epoch, in UTC, for the
    // fixture clock.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Returns the message of a FormatError thrown by call, or a marker string when none is thrown, so
// a test can compare messages directly; any other exception passes through.
QString formatErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const FormatError& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no FormatError>");
}

// The buffer holds kMaxLength bytes, the longest digest; compute returns how many bytes it wrote,
// for example 20 for SHA-1, which is 40 hex characters after toHex.
QByteArray hmacHex(OtpHmac::Digest digest, const QByteArray& key, const QByteArray& message)
{
    std::array<unsigned char, OtpHmac::kMaxLength> mac{};
    const std::size_t length = OtpHmac::compute(digest, key, message, mac.data());
    return QByteArray(reinterpret_cast<const char*>(mac.data()), static_cast<qsizetype>(length)).toHex();
}

} // namespace

class TestTotpCodes : public QObject
{
    Q_OBJECT

private slots:
    void reproducesTheRfc6238Vectors_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("code");

        const struct
        {
            qint64 time;
            const char* sha1;
            const char* sha256;
            const char* sha512;
        } vectors[] = {
            {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
            {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
            {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
        };
        // Each time gives three rows, one per digest, each with the key of that digest's length.
        for (const auto& vector : vectors) {
            QTest::addRow("SHA1 at %lld", vector.time)
                << kSha1Key << QStringLiteral("SHA1") << vector.time << QString::fromLatin1(vector.sha1);
            QTest::addRow("SHA256 at %lld", vector.time)
                << kSha256Key << QStringLiteral("SHA256") << vector.time << QString::fromLatin1(vector.sha256);
            QTest::addRow("SHA512 at %lld", vector.time)
                << kSha512Key << QStringLiteral("SHA512") << vector.time << QString::fromLatin1(vector.sha512);
        }
    }

    void reproducesTheRfc6238Vectors()
    {
        QFETCH(QString, secret);
        QFETCH(QString, algorithm);
        QFETCH(qint64, time);
        QFETCH(QString, code);

        PlatformFixture platform;
        platform.clock().setNow(utcSeconds(time));
        // The clock-based and explicit-time paths must give the same code for the same instant.
        QCOMPARE(TotpService::generateCode(secret, algorithm, 8, 30), code);
        QCOMPARE(TotpService::generateCodeAt(secret, algorithm, 8, 30, time), code);
    }

    void readsTheClockAsUtcWhateverItsTimeZone()
    {
        PlatformFixture platform;
        // An offset of +5:30 changes the local time but not the instant, so the code must be the
        // one for 1111111109.
        platform.clock().setNow(utcSeconds(1111111109).toOffsetFromUtc(5 * 3600 + 1800));
        QCOMPARE(TotpService::generateCode(kSha1Key, u"SHA1", 8, 30), QStringLiteral("07081804"));
    }

    void padsAndTruncatesToTheRequestedDigits_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("code");

        // At time 59 the truncated value of the SHA-1 test key is 1094287082.
        QTest::newRow("1 digit") << 1 << QStringLiteral("2");
        QTest::newRow("6 digits") << 6 << QStringLiteral("287082");
        QTest::newRow("9 digits") << 9 << QStringLiteral("094287082");
        QTest::newRow("10 digits: the whole value") << 10 << QStringLiteral("1094287082");
        QTest::newRow("12 digits") << 12 << QStringLiteral("001094287082");
        QTest::newRow("18 digits") << 18 << QStringLiteral("000000001094287082");
        // A count of zero or less falls back to 6 digits.
        QTest::newRow("0 counts as 6") << 0 << QStringLiteral("287082");
        QTest::newRow("negative counts as 6") << -4 << QStringLiteral("287082");
    }

    void padsAndTruncatesToTheRequestedDigits()
    {
        QFETCH(int, digits);
        QFETCH(QString, code);
        QCOMPARE(TotpService::generateCodeAt(kSha1Key, u"SHA1", digits, 30, 59), code);
    }

    void keepsALeadingZeroInASixDigitCode()
    {
        // The value mod 10^6 is 81804; padding keeps the leading zero so the code has six digits.
        QCOMPARE(TotpService::generateCodeAt(kSha1Key, u"SHA1", 6, 30, 1111111109), QStringLiteral("081804"));
    }

    void refusesMoreThanEighteenDigits_data()
    {
        QTest::addColumn<int>("digits");
        QTest::newRow("19") << 19;
        QTest::newRow("64") << 64;
        // The largest int must be refused with the same message, not overflow.
        QTest::newRow("int max") << std::numeric_limits<int>::max();
    }

    void refusesMoreThanEighteenDigits()
    {
        QFETCH(int, digits);
        QCOMPARE(formatErrorOf([&] { TotpService::generateCodeAt(kSha1Key, u"SHA1", digits, 30, 59); }),
                 QStringLiteral("Unsupported number of digits"));
    }

    void treatsAPeriodBelowOneAsThirtySeconds_data()
    {
        QTest::addColumn<int>("period");
        QTest::newRow("0") << 0;
        QTest::newRow("-5") << -5;
        // Zero, negative and the smallest int all fall back to 30 seconds.
        QTest::newRow("int min") << std::numeric_limits<int>::min();
    }

    void treatsAPeriodBelowOneAsThirtySeconds()
    {
        QFETCH(int, period);
        QCOMPARE(TotpService::generateCodeAt(kSha1Key, u"SHA1", 8, period, 1234567890), QStringLiteral("89005924"));

        PlatformFixture platform;
        // 1200 is 40 times 30, the first second of a period, so 30 seconds are left.
        platform.clock().setNow(utcSeconds(1200));
        QCOMPARE(TotpService::remainingSeconds(period), 30);
    }

    void countsTimeStepsOfTheGivenPeriod()
    {
        // Counter 1 of the SHA-1 test key, reached at 60 s with a 60-second period as at 59 s with 30.
        QCOMPARE(TotpService::generateCodeAt(kSha1Key, u"SHA1", 8, 60, 60), QStringLiteral("94287082"));
        QCOMPARE(TotpService::generateCodeAt(kSha1Key, u"SHA1", 8, 60, 119), QStringLiteral("94287082"));
        // At 59 with a 60-second period the counter is still 0, so the code must differ.
        QVERIFY(TotpService::generateCodeAt(kSha1Key, u"SHA1", 8, 60, 59) != QStringLiteral("94287082"));
    }

    void normalizesAlgorithmNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");

        QTest::newRow("empty") << QString() << QStringLiteral("SHA1");
        QTest::newRow("SHA1") << QStringLiteral("SHA1") << QStringLiteral("SHA1");
        QTest::newRow("lower case sha256") << QStringLiteral("sha256") << QStringLiteral("SHA256");
        QTest::newRow("dash") << QStringLiteral("SHA-256") << QStringLiteral("SHA256");
        QTest::newRow("underscore and mixed case") << QStringLiteral("Sha_256") << QStringLiteral("SHA256");
        QTest::newRow("dashes inside the number") << QStringLiteral("SHA-2-5_6") << QStringLiteral("SHA256");
        QTest::newRow("HMAC prefix") << QStringLiteral("HmacSHA512") << QStringLiteral("SHA512");
        // A name that has both numbers maps to SHA256.
        QTest::newRow("both numbers: 256 wins") << QStringLiteral("SHA512/256") << QStringLiteral("SHA256");
        QTest::newRow("other family") << QStringLiteral("MD5") << QStringLiteral("SHA1");
        // Digits split by a space are not joined, so nothing matches and the name falls back to
        // SHA1.
        QTest::newRow("digits apart") << QStringLiteral("SHA2 56") << QStringLiteral("SHA1");
    }

    void normalizesAlgorithmNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        QCOMPARE(TotpParameters::normalizedAlgorithm(name), normalized);
    }

    void computesWithTheDigestTheNameSelects_data()
    {
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QString>("code");

        // The 32-byte SHA-256 test key at 59 s gives 46119246 under SHA-256 and 97599872 under SHA-1.
        QTest::newRow("sha-256") << QStringLiteral("sha-256") << QStringLiteral("46119246");
        QTest::newRow("SHA_256") << QStringLiteral("SHA_256") << QStringLiteral("46119246");
        QTest::newRow("SHA1") << QStringLiteral("SHA1") << QStringLiteral("97599872");
        QTest::newRow("empty is SHA-1") << QString() << QStringLiteral("97599872");
        // An unknown name falls back to SHA-1 and must give the same code as naming SHA1.
        QTest::newRow("MD5 is SHA-1") << QStringLiteral("MD5") << QStringLiteral("97599872");
    }

    void computesWithTheDigestTheNameSelects()
    {
        QFETCH(QString, algorithm);
        QFETCH(QString, code);
        QCOMPARE(TotpService::generateCodeAt(kSha256Key, algorithm, 8, 30, 59), code);
    }

    void acceptsSecretsAsPeopleWriteThem_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("lower case in groups") << QStringLiteral("gezd gnbv gy3t qojq gezd gnbv gy3t qojq");
        QTest::newRow("dashes") << QStringLiteral("GEZD-GNBV-GY3T-QOJQ-GEZD-GNBV-GY3T-QOJQ");
        QTest::newRow("fill characters") << QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ====");
        // A byte-order mark, tab, no-break space and line break at either end are trimmed; a tab
        // or line break between groups is refused instead, as the error rows show.
        QTest::newRow("outer white space and mark")
            << QStringLiteral("\uFEFF \t GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ\u00A0\r\n");
    }

    void acceptsSecretsAsPeopleWriteThem()
    {
        QFETCH(QString, secret);
        QCOMPARE(TotpService::generateCodeAt(secret, u"SHA1", 8, 30, 59), QStringLiteral("94287082"));
    }

    void acceptsDecryptedSecretBytesWithoutAStringCopy()
    {
        const QByteArray bytes = QByteArrayLiteral(" gezdgnbvgy3tqojqgezdgnbvgy3tqojq ");
        // The Latin-1 view over the raw bytes goes through the same cleaning, outer spaces
        // included.
        QCOMPARE(TotpService::generateCodeAt(QLatin1StringView(bytes), u"SHA1", 8, 30, 59), QStringLiteral("94287082"));
    }

    void handlesSecretsLongerThanAStackBuffer()
    {
        // Grouped by spaces the 103 characters of the SHA-512 test key take 129: too many to
        // decode in place, the same key once cleaned.
        QString grouped;
        // Adds a space after every group of 4: the 103 characters make 26 groups, so 26 spaces and
        // 129 characters in all.
        for (qsizetype index = 0; index < kSha512Key.size(); index += 4)
            grouped += kSha512Key.mid(index, 4) + u' ';
        QCOMPARE(TotpService::generateCodeAt(grouped, u"SHA512", 8, 30, 59), QStringLiteral("90693936"));

        // The bytes 0 to 99: a key longer than the SHA-1 block.
        const QString longKey = QStringLiteral(
            "AAAQEAYEAUDAOCAJBIFQYDIOB4IBCEQTCQKRMFYYDENBWHA5DYPSAIJCEMSCKJRHFAUSUKZMFUXC6MBRGIZTINJWG44DSOR3HQ6T4P2A"
            "IFBEGRCFIZDUQSKKJNGE2TSPKBIVEU2UKVLFOWCZLJNVYXK6L5QGCYTD");
        QCOMPARE(TotpService::generateCodeAt(longKey, u"SHA1", 8, 30, 59), QStringLiteral("65695482"));
    }

    void failsForSecretsThatAreNotBase32_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("message");

        const QString invalid = QStringLiteral("Invalid Base32 character");
        const QString empty = QStringLiteral("Empty Base32 secret");
        QTest::newRow("digit 1") << QStringLiteral("GEZDGNBV1") << invalid;
        QTest::newRow("digits 0, 8, 9") << QStringLiteral("089") << invalid;
        QTest::newRow("tab between groups") << QStringLiteral("GEZD\tGNBV") << invalid;
        QTest::newRow("line break between groups") << QStringLiteral("GEZD\nGNBV") << invalid;
        QTest::newRow("punctuation") << QStringLiteral("GEZD.GNBV") << invalid;
        QTest::newRow("non-ASCII letter") << QStringLiteral("GEZDÉ") << invalid;
        // Empty input, and input that holds only spaces, dashes, fill characters or outer white
        // space, gets its own message rather than the invalid-character one.
        QTest::newRow("empty") << QString() << empty;
        QTest::newRow("spaces and dashes only") << QStringLiteral(" - -- = ") << empty;
        QTest::newRow("white space only") << QStringLiteral("\t\n\uFEFF") << empty;
    }

    void failsForSecretsThatAreNotBase32()
    {
        QFETCH(QString, secret);
        QFETCH(QString, message);
        // The error from decoding and from generating a code must be the same message, and
        // isValidBase32 must report false without throwing.
        QCOMPARE(formatErrorOf([&] { TotpService::decodeBase32(secret); }), message);
        QCOMPARE(formatErrorOf([&] { TotpService::generateCodeAt(secret, u"SHA1", 6, 30, 59); }), message);
        QVERIFY(!TotpService::isValidBase32(secret));
    }

    void decodesAndEncodesTheRfc4648Vectors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("f") << QByteArray("f") << QStringLiteral("MY");
        QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("MZXQ");
        QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("MZXW6");
        QTest::newRow("foob") << QByteArray("foob") << QStringLiteral("MZXW6YQ");
        QTest::newRow("fooba") << QByteArray("fooba") << QStringLiteral("MZXW6YTB");
        QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("MZXW6YTBOI");
    }

    void decodesAndEncodesTheRfc4648Vectors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TotpService::encodeBase32(bytes), text);
        // Empty text is skipped here because decoding it throws "Empty Base32 secret".
        if (!text.isEmpty()) {
            QCOMPARE(TotpService::decodeBase32(text).view(), QByteArrayView(bytes));
            QCOMPARE(TotpService::decodeBase32(text.toLower()).view(), QByteArrayView(bytes));
            // Pads to a multiple of 8: "MY" gets 7 - (9 % 8) = 6 fill characters, and the
            // 8-character "MZXW6YTB" gets 7 - (15 % 8) = 0.
            const QString padded = text + QString(7 - (text.size() + 7) % 8, u'=');
            QCOMPARE(TotpService::decodeBase32(padded).view(), QByteArrayView(bytes));
        }
    }

    void cleansBeforeDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("fill in the middle") << QStringLiteral("MZ=XW=6YTBOI") << QByteArray("foobar");
        QTest::newRow("spaces and dashes") << QStringLiteral(" mzxw 6y-tb-oi ") << QByteArray("foobar");
        // Ten characters carry 50 bits, which is 6 whole bytes and 2 bits left over; those 2 bits
        // are all that differ between J and I, so both give "foobar".
        QTest::newRow("leftover bits dropped") << QStringLiteral("MZXW6YTBOJ") << QByteArray("foobar");
        // A single character carries 5 bits, less than a byte, so it decodes to no bytes and still
        // counts as valid.
        QTest::newRow("one character gives no byte") << QStringLiteral("M") << QByteArray();
        // Full Unicode upper-casing: the sharp s becomes "SS", two alphabet letters.
        QTest::newRow("sharp s") << QStringLiteral("ß") << QByteArray("\x94");
    }

    void cleansBeforeDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TotpService::decodeBase32(text).view(), QByteArrayView(bytes));
        QVERIFY(TotpService::isValidBase32(text));
    }

    void encodesWithoutFillCharacters()
    {
        // 20 bytes are 160 bits, exactly 32 characters; 10 zero bytes are 80 bits, 16 "A"
        // characters with no fill.
        QCOMPARE(TotpService::encodeBase32(QByteArray(20, '\xFF')).size(), 32);
        QCOMPARE(TotpService::encodeBase32(QByteArray(10, '\x00')), QStringLiteral("AAAAAAAAAAAAAAAA"));
    }

    void roundTripsEveryByteList()
    {
        // Lengths 0 to 70 cover every remainder mod 5, the number of bytes in one 8-character
        // group; seeding by length makes each run give the same bytes.
        for (qsizetype length = 0; length <= 70; ++length) {
            QRandomGenerator generator(static_cast<quint32>(length));
            QByteArray bytes(length, Qt::Uninitialized);
            for (char& byte : bytes)
                byte = static_cast<char>(generator.bounded(256));
            const QString text = TotpService::encodeBase32(bytes);
            QVERIFY(!text.contains(u'='));
            if (length == 0)
                QVERIFY(text.isEmpty());
            else
                QCOMPARE(TotpService::decodeBase32(text).view(), QByteArrayView(bytes));
        }
    }

    void generatesTwentyByteSecrets()
    {
        // 20 random bytes encode to 32 characters with no fill, and two calls in a row must
        // differ.
        const QString first = TotpService::generateSecret();
        const QString second = TotpService::generateSecret();
        QCOMPARE(first.size(), 32);
        QVERIFY(TotpService::isValidBase32(first));
        QCOMPARE(TotpService::decodeBase32(first).size(), 20);
        QVERIFY(first != second);
    }

    void countsDownTheSecondsOfThePeriod_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("remaining");

        // Remaining is period minus the time modulo the period: 1229 gives 1, 1215 gives 15, and
        // 15 with period 7 gives 6.
        QTest::newRow("first second of a period") << qint64(1200) << 30 << 30;
        QTest::newRow("last second of a period") << qint64(1229) << 30 << 1;
        QTest::newRow("middle") << qint64(1215) << 30 << 15;
        QTest::newRow("epoch") << qint64(0) << 30 << 30;
        QTest::newRow("period of 7") << qint64(15) << 7 << 6;
        QTest::newRow("period of 1") << qint64(1234567) << 1 << 1;
        // -1 falls in the period that starts at -30, so 1 second is left; this needs a floored
        // remainder, not one rounded toward zero.
        QTest::newRow("before the epoch") << qint64(-1) << 30 << 1;
    }

    void countsDownTheSecondsOfThePeriod()
    {
        QFETCH(qint64, time);
        QFETCH(int, period);
        QFETCH(int, remaining);

        PlatformFixture platform;
        platform.clock().setNow(utcSeconds(time));
        QCOMPARE(TotpService::remainingSeconds(period), remaining);
    }

    void computesHmacWithShortAndLongKeys_data()
    {
        QTest::addColumn<int>("digest");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("mac");

        const QByteArray jefe("Jefe");
        const QByteArray question("what do ya want for nothing?");
        const QByteArray longKeyMessage("Test Using Larger Than Block-Size Key - Hash Key First");
        // The digest is stored as an int because the column is typed int; the test casts it back
        // to OtpHmac::Digest.
        const auto sha1 = static_cast<int>(OtpHmac::Digest::Sha1);
        const auto sha256 = static_cast<int>(OtpHmac::Digest::Sha256);
        const auto sha512 = static_cast<int>(OtpHmac::Digest::Sha512);

        // RFC 2202 and RFC 4231, test cases 2 and 6; keys longer than a block are hashed first.
        QTest::newRow("SHA-1 short key") << sha1 << jefe << question
                                         << QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
        QTest::newRow("SHA-1 80-byte key") << sha1 << QByteArray(80, '\xAA') << longKeyMessage
                                           << QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112");
        QTest::newRow("SHA-256 short key")
            << sha256 << jefe << question
            << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("SHA-256 131-byte key")
            << sha256 << QByteArray(131, '\xAA') << longKeyMessage
            << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
        QTest::newRow("SHA-512 short key")
            << sha512 << jefe << question
            << QByteArray("164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
                          "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
        QTest::newRow("SHA-512 131-byte key")
            << sha512 << QByteArray(131, '\xAA') << longKeyMessage
            << QByteArray("80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
                          "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598");
        // Exactly one block is used as it is; one byte more is hashed.
        QTest::newRow("SHA-1 64-byte key") << sha1 << QByteArray(64, '\xAA') << QByteArray("x")
                                           << QByteArray("9c6d8ea88eaae0dda58c8f4a0f8e9a190edc28e4");
        QTest::newRow("SHA-1 65-byte key") << sha1 << QByteArray(65, '\xAA') << QByteArray("x")
                                           << QByteArray("349e9189de217e47242c1aaa2acfe9084d584f3f");
    }

    void computesHmacWithShortAndLongKeys()
    {
        QFETCH(int, digest);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, mac);
        QCOMPARE(hmacHex(static_cast<OtpHmac::Digest>(digest), key, message), mac);
    }

    void switchesDigestsBetweenCalls()
    {
        // The per-thread contexts are kept per digest; alternating must not mix their states.
        for (int round = 0; round < 3; ++round) {
            // Each round repeats all three digests in turn, so any state carried over from the
            // previous digest would change a code.
            QCOMPARE(TotpService::generateCodeAt(kSha512Key, u"SHA512", 8, 30, 59), QStringLiteral("90693936"));
            QCOMPARE(TotpService::generateCodeAt(kSha1Key, u"SHA1", 8, 30, 59), QStringLiteral("94287082"));
            QCOMPARE(TotpService::generateCodeAt(kSha256Key, u"SHA256", 8, 30, 59), QStringLiteral("46119246"));
        }
    }
};

} // namespace test_totp_codes

QUILLBOX_TEST_GUILESS_MAIN(test_totp_codes::TestTotpCodes)
#include "test_totp_codes.moc"
