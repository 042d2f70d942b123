/*
 * Tests EncryptionService and CipherPass. A sealed value is the base64 of a 12-byte IV, the
 * ciphertext and a tag. The vault key is 32 random bytes, stored base64-encoded in the platform
 * secure store under kKeyName. It is created on the first encryption, read once and then held
 * until forgetVaultKey. Key-string calls decrypt under a key passed in and never touch the store.
 * The derived-key calls use key text instead. Each test builds a PlatformFixture whose fake secure
 * store counts reads and writes and can be made to fail. Failures surface as EncryptionError
 * messages with a prefix per operation, and the tests match only that prefix.
 */
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QtTest>

namespace test_encryption_service {

namespace {

const QString kKeyName = QStringLiteral("vault_aes_key");

// Made with an independent AES-GCM implementation: key bytes 32..63, IV bytes 0..11.
const QByteArray kForeignKeyString = QByteArrayLiteral("ICEiIyQlJicoKSorLC0uLzAxMjM0NTY3ODk6Ozw9Pj8=");
const QString kHunter2UnderForeignKey = QStringLiteral("AAECAwQFBgcICQoLNCcz0y9H2X2aOvCgcuXx7P3ypB7Jcgo=");
// Under SHA-256("shared app secret"), IV bytes 0..11.
const QByteArray kSharedKeyText = QByteArrayLiteral("shared app secret");
const QString kPasscodeUnderSharedKey =
    QStringLiteral("AAECAwQFBgcICQoL9iyeI+bUoLMBk60YGrJq6xgh7szBlBQp7S22+5IwgpT6r+/qeLoMVp4=");
const QString kInvalidUtf8UnderSharedKey = QStringLiteral("AAECAwQFBgcICQoLyk4PP4u/H/KK/GnXt2c4pEpO");

QString decryptToText(const QString& encrypted)
{
    // Decrypts under the vault key, then converts strictly, so a result that is not valid UTF-8
    // throws instead of being patched.
    const SecretBuffer plain = EncryptionService::decryptPassword(encrypted);
    return SecureBytes::toUtf8(plain.view());
}

QByteArray storedKey(PlatformFixture& platform)
{
    // A missing key becomes an empty array, so size checks read 0 rather than failing on an empty
    // optional.
    return platform.secureStore().read(kKeyName).value_or(QByteArray());
}

QByteArray bytesOf(const SecretBuffer& buffer)
{
    return buffer.view().toByteArray();
}

// Flips one bit in the decoded bytes at `position` (negative counts from the end).
QString tampered(const QString& encrypted, qsizetype position)
{
    QByteArray bytes = QByteArray::fromBase64(encrypted.toLatin1());
    // A position of 0 hits the first IV byte, and -1 hits the last byte, which lies in the tag. In
    // a 31-byte value, -1 resolves to index 30. Flipping the lowest bit changes exactly one bit.
    bytes[position < 0 ? bytes.size() + position : position] ^= 0x01;
    return QString::fromLatin1(bytes.toBase64());
}

// Returns the message of an EncryptionError thrown by the operation. Any other exception type
// passes out of the helper unhandled.
template <typename Operation> QString errorOf(Operation&& operation)
{
    try {
        operation();
    } catch (const EncryptionError& error) {
        return QString::fromUtf8(error.what());
    }
    // This sentinel begins with none of the expected prefixes, so a call that does not throw fails
    // the startsWith checks.
    return QStringLiteral("<no EncryptionError>");
}

} // namespace

class TestEncryptionService : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsUnderTheVaultKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one character") << QStringLiteral("a");
        QTest::newRow("non-ascii") << QStringLiteral(u"pässwörd 密码 🔑");
        QTest::newRow("long") << QString(1000, u'x');
    }

    void roundTripsUnderTheVaultKey()
    {
        QFETCH(QString, text);
        PlatformFixture platform;

        const QString first = EncryptionService::encryptPassword(text);
        const QString second = EncryptionService::encryptPassword(text);

        QVERIFY2(first != second, "every encryption needs a fresh IV");
        // The 28 bytes are a 12-byte IV plus a 16-byte tag, added to the UTF-8 byte count. The
        // 1000-character "long" row therefore gives 1028 bytes. The non-ASCII row counts bytes,
        // not characters.
        QCOMPARE(QByteArray::fromBase64(first.toLatin1()).size(), 28 + text.toUtf8().size());
        QCOMPARE(decryptToText(first), text);
        QCOMPARE(decryptToText(second), text);
    }

    void oneCharacterGivesFortyCharacters()
    {
        PlatformFixture platform;
        // One byte plus 28 gives 29 bytes. Base64 rounds up to whole groups of 3, so 10 groups of
        // 4 characters make 40.
        QCOMPARE(EncryptionService::encryptPassword(QStringLiteral("a")).size(), 40);
    }

    void emptyStaysEmptyWithoutTouchingTheKey()
    {
        PlatformFixture platform;

        // Empty input maps to empty output on every entry point. Even "not a key" is never parsed,
        // and the counters below show that the store was never opened.
        QCOMPARE(EncryptionService::encryptPassword(QString()), QString());
        QCOMPARE(EncryptionService::encryptPasswordBytes(QByteArrayView()), QString());
        QVERIFY(EncryptionService::decryptPassword(QString()).isEmpty());
        QVERIFY(EncryptionService::decryptPasswordWithKeyString(QString(), "not a key").isEmpty());
        QCOMPARE(EncryptionService::encryptWithKey(QByteArrayView(), kSharedKeyText), QString());
        QVERIFY(EncryptionService::decryptWithKey(QString(), kSharedKeyText).isEmpty());

        QCOMPARE(platform.secureStore().readCount(), 0);
        QCOMPARE(platform.secureStore().writeCount(), 0);
    }

    void createsTheKeyOnFirstUseAndKeepsIt()
    {
        PlatformFixture platform;
        // getKeyString only looks the key up; unlike getOrCreateKeyString it does not create one.
        QVERIFY(EncryptionService::getKeyString().isEmpty());
        QCOMPARE(platform.secureStore().writeCount(), 0);

        const QString encrypted = EncryptionService::encryptPassword(QStringLiteral("first"));
        const QByteArray key = storedKey(platform);
        // 32 bytes take 11 base64 groups, or 44 characters ending in one '=' pad.
        QCOMPARE(key.size(), 44);
        QCOMPARE(QByteArray::fromBase64(key).size(), 32);

        QCOMPARE(decryptToText(encrypted), QStringLiteral("first"));
        QCOMPARE(bytesOf(EncryptionService::getOrCreateKeyString()), key);
        QCOMPARE(bytesOf(EncryptionService::getKeyString()), key);
        // The later getters reuse the key created by the first encryption, so there is still only
        // one write.
        QCOMPARE(platform.secureStore().writeCount(), 1);
    }

    void getOrCreateKeyStringCreatesTheKey()
    {
        PlatformFixture platform;
        const QByteArray key = bytesOf(EncryptionService::getOrCreateKeyString());
        QCOMPARE(key, storedKey(platform));
        QCOMPARE(QByteArray::fromBase64(key).size(), 32);
    }

    void decryptingWithoutAKeyCreatesOneAndFails()
    {
        PlatformFixture platform;
        // With nothing stored, decryption first creates a fresh random key. Opening a value sealed
        // under the foreign key then fails the tag check, while the new key stays stored.
        const QString error = errorOf([] { EncryptionService::decryptPassword(kHunter2UnderForeignKey); });
        QVERIFY2(error.startsWith(QStringLiteral("Decryption failed: ")), qPrintable(error));
        QCOMPARE(storedKey(platform).size(), 44);
    }

    void decryptionFailures_data()
    {
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QByteArray>("storedKey");

        const QByteArray foreignKey = kForeignKeyString;
        const QString good = kHunter2UnderForeignKey;
        QTest::newRow("altered IV") << tampered(good, 0) << foreignKey;
        QTest::newRow("altered ciphertext") << tampered(good, 12) << foreignKey;
        QTest::newRow("altered tag") << tampered(good, -1) << foreignKey;
        // One byte short of the 28-byte minimum of IV plus tag.
        QTest::newRow("cut to 27 bytes") << QString::fromLatin1(
                                                QByteArray::fromBase64(good.toLatin1()).left(27).toBase64())
                                         << foreignKey;
        // "AA==" decodes to a single byte.
        QTest::newRow("one byte") << QStringLiteral("AA==") << foreignKey;
        // '*' and '!' are not base64 characters.
        QTest::newRow("invalid base64") << QStringLiteral("not*base64!") << foreignKey;
        QTest::newRow("non-latin text") << QStringLiteral(u"ÄÖÜ密码") << foreignKey;
        // A well-formed 32-byte key that did not seal the value, so only the tag check can reject
        // it.
        QTest::newRow("wrong key") << good << QByteArray(32, 'k').toBase64();
    }

    void decryptionFailures()
    {
        QFETCH(QString, encrypted);
        QFETCH(QByteArray, storedKey);
        PlatformFixture platform;
        platform.secureStore().write(kKeyName, kForeignKeyString);
        // Proves first that the untouched value opens under the foreign key, so each row's failure
        // comes from its own change.
        QCOMPARE(decryptToText(kHunter2UnderForeignKey), QStringLiteral("hunter2"));
        platform.secureStore().write(kKeyName, storedKey);
        // The vault key read just above is still held, so it must be dropped for the row's key to
        // be read.
        EncryptionService::forgetVaultKey();

        const QString error = errorOf([&] { EncryptionService::decryptPassword(encrypted); });
        QVERIFY2(error.startsWith(QStringLiteral("Decryption failed: ")), qPrintable(error));
    }

    void malformedStoredKeyIsAnErrorAndNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not base64") << QByteArray("this is not base64!");
        QTest::newRow("16 bytes") << QByteArray(16, 'k').toBase64();
        QTest::newRow("33 bytes") << QByteArray(33, 'k').toBase64();
    }

    void malformedStoredKeyIsAnErrorAndNeverReplaced()
    {
        QFETCH(QByteArray, stored);
        PlatformFixture platform;
        platform.secureStore().write(kKeyName, stored);
        const int writes = platform.secureStore().writeCount();

        const QString encryptError = errorOf([] { EncryptionService::encryptPassword(QStringLiteral("x")); });
        QVERIFY2(encryptError.startsWith(QStringLiteral("Encryption failed: ")), qPrintable(encryptError));
        const QString decryptError = errorOf([] { EncryptionService::decryptPassword(kHunter2UnderForeignKey); });
        QVERIFY2(decryptError.startsWith(QStringLiteral("Decryption failed: ")), qPrintable(decryptError));
        QVERIFY_THROWS_EXCEPTION(EncryptionError, EncryptionService::getOrCreateKeyString());
        QVERIFY_THROWS_EXCEPTION(EncryptionError, EncryptionService::getKeyString());

        // The malformed value survives untouched and no write happened. A replacement key would
        // leave values sealed under the old one unreadable.
        QCOMPARE(platform.secureStore().read(kKeyName), std::optional<QByteArray>(stored));
        QCOMPARE(platform.secureStore().writeCount(), writes);
    }

    void unreadableSecureStoreNeverCreatesAKey()
    {
        PlatformFixture platform;
        platform.secureStore().setFailingReads(true);

        // The fake store's message is wrapped with the operation's prefix. The key getters below
        // let the PlatformError out unwrapped instead.
        QCOMPARE(errorOf([] { EncryptionService::encryptPassword(QStringLiteral("x")); }),
                 QStringLiteral("Encryption failed: keyring is locked (test)"));
        QCOMPARE(errorOf([] { EncryptionService::decryptPassword(kHunter2UnderForeignKey); }),
                 QStringLiteral("Decryption failed: keyring is locked (test)"));
        QVERIFY_THROWS_EXCEPTION(PlatformError, EncryptionService::getOrCreateKeyString());
        QVERIFY_THROWS_EXCEPTION(PlatformError, EncryptionService::getKeyString());
        // A failed read is not taken for a missing key, so no new key was written over what the
        // store may hold.
        QCOMPARE(platform.secureStore().writeCount(), 0);

        // Nothing of the failure is held: once the keyring opens, its key is read.
        platform.secureStore().setFailingReads(false);
        platform.secureStore().write(kKeyName, kForeignKeyString);
        QCOMPARE(decryptToText(kHunter2UnderForeignKey), QStringLiteral("hunter2"));
    }

    void failedKeyWriteGivesNoKey()
    {
        PlatformFixture platform;
        platform.secureStore().setFailingWrites(true);

        // The key made for the failed write is not held in memory either: once writes work again,
        // getKeyString finds nothing.
        QCOMPARE(errorOf([] { EncryptionService::encryptPassword(QStringLiteral("x")); }),
                 QStringLiteral("Encryption failed: keyring is locked (test)"));
        QVERIFY_THROWS_EXCEPTION(PlatformError, EncryptionService::getOrCreateKeyString());
        platform.secureStore().setFailingWrites(false);
        QVERIFY(EncryptionService::getKeyString().isEmpty());
    }

    void vaultKeyIsReadOnceForTheSession()
    {
        PlatformFixture platform;
        QStringList encrypted;
        // Twenty encryptions, twenty decryptions and both getters cost one read (the first lookup,
        // which found nothing) and one write (creating the key).
        for (int i = 0; i < 20; ++i)
            encrypted << EncryptionService::encryptPassword(QString::number(i));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(decryptToText(encrypted.at(i)), QString::number(i));
        const QByteArray key = bytesOf(EncryptionService::getKeyString());
        QCOMPARE(bytesOf(EncryptionService::getOrCreateKeyString()), key);
        QCOMPARE(platform.secureStore().readCount(), 1);
        QCOMPARE(platform.secureStore().writeCount(), 1);
        QCOMPARE(key, storedKey(platform));

        const int reads = platform.secureStore().readCount();
        EncryptionService::forgetVaultKey();
        // After forgetVaultKey the next decryption reads the store again, which is one more read,
        // and still recovers the first value.
        QCOMPARE(decryptToText(encrypted.first()), QStringLiteral("0"));
        QCOMPARE(platform.secureStore().readCount(), reads + 1);
    }

    void aStoredKeyIsHeldOnceRead()
    {
        PlatformFixture platform;
        platform.secureStore().write(kKeyName, kForeignKeyString);
        QCOMPARE(bytesOf(EncryptionService::getKeyString()), kForeignKeyString);
        QCOMPARE(decryptToText(kHunter2UnderForeignKey), QStringLiteral("hunter2"));
        // getKeyString did the only read, and the decryption reused the key it left held.
        QCOMPARE(platform.secureStore().readCount(), 1);
    }

    void decryptsWithAnotherInstallationsKeyString()
    {
        PlatformFixture platform;
        // A local vault key exists, so the last check shows that the foreign key string was used
        // without replacing it.
        EncryptionService::getOrCreateKeyString();

        const SecretBuffer plain =
            EncryptionService::decryptPasswordWithKeyString(kHunter2UnderForeignKey, kForeignKeyString);
        QCOMPARE(plain.view().toByteArray(), QByteArray("hunter2"));
        // keyFromString decodes once to a VaultKey that can be reused for many values. The
        // overload taking it must give the same plaintext.
        const VaultKey decoded = EncryptionService::keyFromString(kForeignKeyString);
        QCOMPARE(EncryptionService::decryptPasswordWithKeyString(kHunter2UnderForeignKey, decoded).view(),
                 QByteArrayView("hunter2"));
        QVERIFY(storedKey(platform) != kForeignKeyString);
    }

    void keyStringFailures_data()
    {
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QByteArray>("keyString");
        QTest::newRow("key not base64") << kHunter2UnderForeignKey << QByteArray("###");
        QTest::newRow("key of 16 bytes") << kHunter2UnderForeignKey << QByteArray(16, 'k').toBase64();
        // An empty key string is rejected here, unlike with empty text, where the key is never
        // examined.
        QTest::newRow("empty key") << kHunter2UnderForeignKey << QByteArray();
        QTest::newRow("wrong key") << kHunter2UnderForeignKey << QByteArray(32, 'k').toBase64();
        // "AAAA" decodes to 3 bytes, far short of an IV plus a tag.
        QTest::newRow("text too short") << QStringLiteral("AAAA") << kForeignKeyString;
        QTest::newRow("text not base64") << QStringLiteral("@@@@") << kForeignKeyString;
    }

    void keyStringFailures()
    {
        QFETCH(QString, encrypted);
        QFETCH(QByteArray, keyString);
        PlatformFixture platform;

        const QString error = errorOf([&] { EncryptionService::decryptPasswordWithKeyString(encrypted, keyString); });
        QVERIFY2(error.startsWith(QStringLiteral("Decryption with key string failed: ")), qPrintable(error));
        // The same failure, whether the key string is decoded for one value or once for a pass.
        const QString passError = errorOf([&] {
            // Here keyFromString itself can throw inside the lambda, and its message must match
            // the one-call path exactly.
            EncryptionService::decryptPasswordWithKeyString(encrypted, EncryptionService::keyFromString(keyString));
        });
        QCOMPARE(passError, error);
        // Neither path reads the store.
        QCOMPARE(platform.secureStore().readCount(), 0);
    }

    // A pass seals as the single calls do, with a fresh IV for every value across its draws from
    // the generator, and opens what they sealed; a failure keeps the single call's prefix.
    void cipherPassUnderTheVaultKey()
    {
        PlatformFixture platform;
        platform.secureStore().write(kKeyName, kForeignKeyString);
        // Reads the vault key from the store once; the final count shows that no seal or open read
        // it again.
        CipherPass pass = CipherPass::underVaultKey();

        QSet<QByteArray> ivs;
        const QByteArray plain = QByteArrayLiteral("p\xc3\xa4ssword");
        for (int i = 0; i < 600; ++i) {
            const QString sealed = pass.seal(plain);
            // left(12) is the IV. 600 distinct entries in the set mean no IV repeated within the
            // pass.
            ivs.insert(QByteArray::fromBase64(sealed.toLatin1()).left(12));
            QCOMPARE(EncryptionService::decryptPassword(sealed).view(), QByteArrayView(plain));
        }
        QCOMPARE(ivs.size(), 600);
        QCOMPARE(pass.open(kHunter2UnderForeignKey).view(), QByteArrayView("hunter2"));
        // The pass opens both a value sealed outside it under the same key and one made by the
        // single-call API.
        QCOMPARE(pass.open(EncryptionService::encryptPasswordBytes(plain)).view(), QByteArrayView(plain));
        QCOMPARE(pass.seal(QByteArrayView()), QString());
        QVERIFY(pass.open(QString()).isEmpty());

        const QString error = errorOf([&] { pass.open(tampered(kHunter2UnderForeignKey, -1)); });
        QVERIFY2(error.startsWith(QStringLiteral("Decryption failed: ")), qPrintable(error));
        // A failed open leaves the pass usable, and the good value still opens afterwards.
        QCOMPARE(pass.open(kHunter2UnderForeignKey).view(), QByteArrayView("hunter2"));
        QCOMPARE(platform.secureStore().readCount(), 1);
    }

    void cipherPassUnderAnotherKey()
    {
        PlatformFixture platform;
        // The key is decoded before the pass exists. A failure carries the key-string prefix, and
        // the store is never read.
        CipherPass pass = CipherPass::underKey(EncryptionService::keyFromString(kForeignKeyString));

        QCOMPARE(pass.open(kHunter2UnderForeignKey).view(), QByteArrayView("hunter2"));
        QCOMPARE(pass.open(pass.seal("hunter3")).view(), QByteArrayView("hunter3"));
        const QString error = errorOf([&] { pass.open(QStringLiteral("AAAA")); });
        QVERIFY2(error.startsWith(QStringLiteral("Decryption with key string failed: ")), qPrintable(error));
        QCOMPARE(platform.secureStore().readCount(), 0);
    }

    void derivedKeyRoundTripAndInteroperates()
    {
        PlatformFixture platform;
        const QByteArray passcode = QStringLiteral(u"Ünïcode passcode 123456").toUtf8();
        const QString encrypted = EncryptionService::encryptWithKey(passcode, kSharedKeyText);

        // Each encryption draws a new IV, so two seals of the same passcode differ.
        QVERIFY(encrypted != EncryptionService::encryptWithKey(passcode, kSharedKeyText));
        QCOMPARE(bytesOf(EncryptionService::decryptWithKey(encrypted, kSharedKeyText)), passcode);
        // kPasscodeUnderSharedKey was sealed outside this run, so opening it shows the key
        // derivation matches.
        QCOMPARE(bytesOf(EncryptionService::decryptWithKey(kPasscodeUnderSharedKey, kSharedKeyText)), passcode);
        // The key text is taken as the bytes it is carried in.
        QCOMPARE(bytesOf(EncryptionService::decryptWithKey(
                     encrypted, SecureBytes::fromUtf8(QString::fromUtf8(kSharedKeyText)).view())),
                 passcode);
        // Derived-key calls never consult the vault key store.
        QCOMPARE(platform.secureStore().readCount(), 0);
    }

    void derivedKeyFailures_data()
    {
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QByteArray>("keyText");
        QTest::newRow("other key text") << kPasscodeUnderSharedKey << QByteArray("another secret");
        // Empty key text still derives a key, which must then fail the tag check instead of being
        // skipped.
        QTest::newRow("empty key text") << kPasscodeUnderSharedKey << QByteArray();
        QTest::newRow("damaged tag") << tampered(kPasscodeUnderSharedKey, -1) << kSharedKeyText;
        // Sixteen base64 characters decode to 12 bytes, enough for an IV but with nothing after
        // it.
        QTest::newRow("too short") << QStringLiteral("AAECAwQFBgcICQoL") << kSharedKeyText;
        QTest::newRow("bad base64") << QStringLiteral("AAECAwQFBgcICQoL!") << kSharedKeyText;
        // The ciphertext is sound, but its plaintext is not UTF-8; the row expects the same prefix
        // as the other failures.
        QTest::newRow("plain bytes not UTF-8") << kInvalidUtf8UnderSharedKey << kSharedKeyText;
    }

    void derivedKeyFailures()
    {
        QFETCH(QString, encrypted);
        QFETCH(QByteArray, keyText);
        const QString error = errorOf([&] { EncryptionService::decryptWithKey(encrypted, keyText); });
        QVERIFY2(error.startsWith(QStringLiteral("Decryption with key failed: ")), qPrintable(error));
    }

    void errorsNeverCarryTheSecrets()
    {
        PlatformFixture platform;
        const QString error = errorOf([] { EncryptionService::decryptWithKey(kPasscodeUnderSharedKey, "guess"); });
        // Neither the guessed key text nor any word of the plaintext may appear in the message.
        QVERIFY(!error.contains(QStringLiteral("guess")));
        QVERIFY(!error.contains(QStringLiteral("passcode")));
    }
};

} // namespace test_encryption_service

QUILLBOX_TEST_GUILESS_MAIN(test_encryption_service::TestEncryptionService)
#include "test_encryption_service.moc"
