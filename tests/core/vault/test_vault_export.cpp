/*
 * Tests the vault export and the import checks built around it. VaultExport reads the stored vault
 * text and composes a compact JSON document: an "app" object with name, version and two values
 * encrypted under APP_SECRET, plus the vault text as "data". That document is written to a file
 * only its owner can read. On the import side, ImportFileReader accepts only strict UTF-8 within
 * size and nesting bounds, and ImportPasscodeCheck decides from a file's top-level "app" whether a
 * passcode must be asked. MergePasswordService merges such files back in. init() resets the shared
 * PlatformFixture before each test and row, so no state carries over between them.
 */
#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/links/merge_password_service.h"
#include "core/links/vault_entry_operations.h"
#include "core/links/vault_tab_state.h"
#include "core/lock/lock_service.h"
#include "core/text/bounded_json.h"
#include "core/vault/import_file_reader.h"
#include "core/vault/import_passcode_check.h"
#include "core/vault/vault_export.h"
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace test_vault_export {

namespace {

using Json = nlohmann::ordered_json;

// The key-value store key under which the vault's categories are stored as JSON text.
const QString kVaultKey = QStringLiteral("vault_categories");
// The app secret every test runs under unless it calls configureAppSecret() itself.
const QString kAppSecret = QStringLiteral("shared-app-secret-0123456789");
// The lock passcode that tests set and then expect to find wrapped in the export.
const QByteArray kPasscode = QByteArrayLiteral("147258");

// Builds the configuration from an environment that holds only APP_SECRET. An empty secret leaves
// the variable out entirely, so the configuration sees no app secret at all.
void configureAppSecret(const QString& secret)
{
    QProcessEnvironment environment;
    if (!secret.isEmpty())
        environment.insert(QStringLiteral("APP_SECRET"), secret);
    AppConfig::initialize({}, environment);
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // An unreadable file gives a marker that cannot match any content compared against it, so a
    // missing file fails the comparison instead of passing as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY returns only from this helper on failure; the failure is still recorded for the test
    // that called it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

Json exportedJson()
{
    const std::optional<QByteArray> document = VaultExport::document();
    // With no document this gives a null Json, so the later at() calls throw instead of reading
    // members that are not there.
    return document ? Json::parse(document->toStdString()) : Json();
}

QString member(const Json& document, const char* name)
{
    // Throws if "app" or the member is missing or is not a string.
    return QString::fromStdString(document.at("app").at(name).get<std::string>());
}

} // namespace

class TestVaultExport : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and data row. Each run starts with vault key
    // 'k', no stored vault, secure-store reads working, no lock password and kAppSecret set.
    void init()
    {
        m_platform.useVaultKey('k');
        m_platform.keyValueStore().remove(kVaultKey);
        m_platform.secureStore().setFailingReads(false);
        LockService::clearLockPassword();
        configureAppSecret(kAppSecret);
    }

    // Output has no whitespace, the "app" members in a fixed order, and the data keys in their
    // given order: Zeta comes before Alpha because ordered_json keeps insertion order.
    void composesTheMembersInOrderWithoutWhitespace()
    {
        const Json data = Json::parse(R"({"Zeta":[{"title":"b","password":"p","updatedTime":"t"}],"Alpha":[]})");
        QCOMPARE(VaultExport::compose(QStringLiteral("1.2.3"), QStringLiteral("F"), QStringLiteral("P"), data),
                 QByteArray(R"({"app":{"name":"Brenmoor","version":"1.2.3","fingerprint":"F","encryptedPassCode":"P"},)"
                            R"("data":{"Zeta":[{"title":"b","password":"p","updatedTime":"t"}],"Alpha":[]}})"));
    }

    void keepsTheStoredVaultMemberForMember()
    {
        // The vault has non-ASCII text, entry members in an unusual order, an empty category and
        // two identical entries, so any reordering or merging would show.
        const QString stored = QStringLiteral(
            R"({"Work":[{"updatedTime":"2025-01-01T00:00:00.000","title":"Ünïcode","totpId":"t1","password":"x"}],)"
            R"("Home":[],"Bank":[{"title":"a"},{"title":"a"}]})");
        m_platform.keyValueStore().setString(kVaultKey, stored);
        m_platform.packageInfo().versionText = QStringLiteral("2.0.1");
        const Json document = exportedJson();
        // The data member, dumped back, must be the stored text byte for byte.
        QCOMPARE(QString::fromStdString(document.at("data").dump()), stored);
        QCOMPARE(member(document, "version"), QStringLiteral("2.0.1"));
        // Only an "app" member and a "data" member are written, with no "totp" member beside them.
        QVERIFY(!document.contains("totp"));
    }

    void wrapsTheVaultKeyAndThePasscodeUnderTheAppSecret()
    {
        QVERIFY(LockService::setLockPassword(kPasscode));
        m_platform.keyValueStore().setString(kVaultKey, QStringLiteral("{}"));
        const Json document = exportedJson();
        // The fingerprint decrypts under the app secret to the vault key string, and
        // encryptedPassCode decrypts to the lock passcode.
        QCOMPARE(EncryptionService::decryptWithKey(member(document, "fingerprint"), kAppSecret.toUtf8())
                     .view()
                     .toByteArray(),
                 EncryptionService::getKeyString().view().toByteArray());
        QCOMPARE(EncryptionService::decryptWithKey(member(document, "encryptedPassCode"), kAppSecret.toUtf8())
                     .view()
                     .toByteArray(),
                 kPasscode);
        QCOMPARE(QString::fromStdString(document.at("data").dump()), QStringLiteral("{}"));
    }

    void leavesAbsentSecretsEmpty_data()
    {
        QTest::addColumn<QString>("appSecret");
        QTest::addColumn<bool>("passcodeSet");
        QTest::addColumn<bool>("fingerprintEmpty");
        QTest::addColumn<bool>("passCodeEmpty");
        // With no app secret nothing is wrapped, even though a passcode is set. With no passcode,
        // only encryptedPassCode is empty and the fingerprint is still written.
        QTest::newRow("no app secret") << QString() << true << true << true;
        QTest::newRow("no passcode") << kAppSecret << false << false << true;
    }

    void leavesAbsentSecretsEmpty()
    {
        QFETCH(QString, appSecret);
        QFETCH(bool, passcodeSet);
        configureAppSecret(appSecret);
        if (passcodeSet)
            QVERIFY(LockService::setLockPassword(kPasscode));
        m_platform.keyValueStore().setString(kVaultKey, QStringLiteral(R"({"A":[]})"));
        const Json document = exportedJson();
        QTEST(member(document, "fingerprint").isEmpty(), "fingerprintEmpty");
        QTEST(member(document, "encryptedPassCode").isEmpty(), "passCodeEmpty");
        // The app name is written whatever secrets are missing.
        QCOMPARE(member(document, "name"), QStringLiteral("Brenmoor"));
    }

    void exportsNothingWithoutVaultData_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        // A vault key that is absent and one holding empty text both give no document rather than
        // an error.
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty text") << std::optional<QString>(QString());
    }

    void exportsNothingWithoutVaultData()
    {
        QFETCH(std::optional<QString>, stored);
        if (stored)
            m_platform.keyValueStore().setString(kVaultKey, *stored);
        QVERIFY(!VaultExport::document());
    }

    void refusesWhatItCannotExport_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("failingSecureStore");
        // Text that is not JSON, JSON that is not an object, and a keyring that cannot be read
        // each make document() throw.
        QTest::newRow("vault not JSON") << QStringLiteral("{oops") << false;
        QTest::newRow("vault a list") << QStringLiteral("[]") << false;
        QTest::newRow("unreadable keyring") << QStringLiteral("{}") << true;
    }

    void refusesWhatItCannotExport()
    {
        QFETCH(QString, stored);
        QFETCH(bool, failingSecureStore);
        m_platform.keyValueStore().setString(kVaultKey, stored);
        // The vault key is forgotten first so the export has to read it from the secure store,
        // where reads fail in the last row.
        EncryptionService::forgetVaultKey();
        m_platform.secureStore().setFailingReads(failingSecureStore);
        QVERIFY_THROWS_EXCEPTION(std::exception, VaultExport::document());
    }

    // An export or a sync answered at once after an edit, while the edit's write is still under way,
    // sends the edit: what the vault tab shows.
    void whatIsSentCarriesAnEditStillBeingWritten_data()
    {
        QTest::addColumn<bool>("syncPayload");
        QTest::newRow("export") << false;
        QTest::newRow("sync payload") << true;
    }

    void whatIsSentCarriesAnEditStillBeingWritten()
    {
        QFETCH(bool, syncPayload);
        m_platform.keyValueStore().setString(
            kVaultKey,
            QStringLiteral(R"({"Mail":[{"title":"home","password":"","updatedTime":"2025-01-01T00:00:00.000"}]})"));
        // The tab writes in the background, so updateEntry() returns before the store has the new
        // title.
        VaultTabState tab(VaultRepository::instance());
        tab.setWritesInBackground(true);
        tab.load();
        // Each store write now takes 300 ms, which keeps the edit's write pending while the export
        // or sync payload is made below.
        m_platform.keyValueStore().delayWrites(std::chrono::milliseconds(300));
        // The guard lets pending writes finish and removes the delay even when a check fails, so
        // no write spills into the next test.
        const auto restore = qScopeGuard([this] {
            VaultRepository::instance().finishWrites();
            m_platform.keyValueStore().delayWrites(std::chrono::milliseconds(0));
        });
        // Edits the first entry of "Mail"; the first field is the new title checked below, and the
        // confirmation callback answers yes at once.
        VaultEntryOperations(tab).updateEntry(
            tab.categories().at(0).entries.at(0).uid(), {QStringLiteral("typed"), std::nullopt, std::nullopt, true},
            [](const VaultAnswer& answer) { answer(true); }, [](bool) {});

        // Both ways out must show "typed", the tab's state, instead of "home", the text still in
        // the store.
        const Json sent =
            syncPayload ? Json::parse(MergePasswordService::createSyncPayload().value().toStdString()) : exportedJson();

        QCOMPARE(QString::fromStdString(sent.at("data").at("Mail").at(0).at("title").get<std::string>()),
                 QStringLiteral("typed"));
    }

    void namesTheFileAfterTheLocalTimeToTheSecond()
    {
        // The 123 milliseconds are dropped, and the colons of the time become hyphens in the file
        // name.
        const QDateTime time(QDate(2025, 3, 4), QTime(5, 6, 7, 123));
        QCOMPARE(VaultExport::fileName(time), QStringLiteral("quillbox_export_2025-03-04T05-06-07.json"));
    }

    void writesAFileOnlyTheUserCanRead()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("export.json"));
        writeFile(path, "earlier");
        // The earlier file is also readable by others, so the test shows that write() tightens the
        // permissions of a file that already exists.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

        VaultExport::write(path, "{\"app\":{}}");
        QCOMPARE(fileContent(path), QByteArray("{\"app\":{}}"));
        // ReadUser and WriteUser describe the current user and are masked out; what remains must
        // be exactly owner read and owner write.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void aFailedWriteLeavesTheEarlierFile()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("export.json"));
        writeFile(path, "earlier");
        // The directory becomes read and search only for its owner. A user who can still write to
        // it, such as root, makes this test meaningless, so the test is skipped.
        QFile::setPermissions(directory.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(directory.path()).isWritable())
            QSKIP("running as a user whom permissions do not stop");
        QVERIFY_THROWS_EXCEPTION(VaultExportError, VaultExport::write(path, "new"));
        // Write permission is given back so the QTemporaryDir can remove its directory.
        QFile::setPermissions(directory.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(fileContent(path), QByteArray("earlier"));
    }

    void readsOnlyStrictUtf8Files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        // The bytes c3 a4 are ä in UTF-8. The Latin-1 byte e4 alone, a three-byte sequence cut
        // after two bytes, an overlong encoding of "/", and an encoded surrogate must each be
        // refused.
        QTest::newRow("UTF-8") << QByteArray("{\"K\xc3\xa4se\":[]}") << true;
        QTest::newRow("Latin-1") << QByteArray("{\"K\xe4se\":[]}") << false;
        QTest::newRow("truncated sequence") << QByteArray("{\"a\":\"\xe2\x82\"}") << false;
        QTest::newRow("overlong slash") << QByteArray("{\"a\":\"\xc0\xaf\"}") << false;
        QTest::newRow("surrogate") << QByteArray("{\"a\":\"\xed\xa0\x80\"}") << false;
        // The file is read a megabyte at a time: these put a sequence across the first boundary.
        const QByteArray spaces(1024 * 1024 - 3, ' ');
        QTest::newRow("character across the first megabyte") << "[" + spaces + "\"\xf0\x9f\x98\x80\"]" << true;
        // With "[ " the byte-order mark's first byte takes index 1048575, and its other two bytes
        // open the second megabyte.
        QTest::newRow("byte-order mark across the first megabyte") << "[ " + spaces + "\xef\xbb\xbf]" << true;
        // Here the file ends after e2 82 across the boundary, so the sequence is truncated at end
        // of file and must be refused.
        QTest::newRow("truncated sequence at the end of a megabyte") << "[ " + spaces + "\xe2\x82" << false;
    }

    void readsOnlyStrictUtf8Files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("import.json"));
        writeFile(path, bytes);
        if (readable)
            QCOMPARE(ImportFileReader::read(path), std::optional<QString>(QString::fromUtf8(bytes)));
        else
            QVERIFY_THROWS_EXCEPTION(ImportFileError, ImportFileReader::read(path));
    }

    void aFileNestedPastTheBoundIsReadNoFurther()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("deep.json"));
        // 8 MiB of "[" must be accepted without an exception, so it is not over kMaxBytes.
        writeFile(path, QByteArray(8 * 1024 * 1024, '['));

        const std::optional<QString> text = ImportFileReader::read(path);

        QVERIFY(text);
        // Reading stops with at most a megabyte of text, and that text already fails the nesting
        // bound.
        QVERIFY2(text->size() <= 1024 * 1024, qPrintable(QString::number(text->size())));
        QVERIFY(!BoundedJson::isWithinBounds(QStringView(*text)));
    }

    void refusesMissingAndOversizedFiles()
    {
        QTemporaryDir directory;
        // A missing file gives no text instead of an exception.
        QVERIFY(!ImportFileReader::read(directory.filePath(QStringLiteral("missing.json"))));
        QFile large(directory.filePath(QStringLiteral("large.json")));
        // resize() makes a file one byte over kMaxBytes without writing its content, and that file
        // must throw.
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(ImportFileReader::kMaxBytes + 1));
        large.close();
        QVERIFY_THROWS_EXCEPTION(ImportFileError, ImportFileReader::read(large.fileName()));
    }

    void asksForThePasscodeOnlyWhenTheFileCarriesOne_data()
    {
        // wrapped opens under kAppSecret; foreign was wrapped under another key, so with
        // kAppSecret it must fail to decrypt.
        const QString wrapped = EncryptionService::encryptWithKey(kPasscode, kAppSecret.toUtf8());
        const QString foreign = EncryptionService::encryptWithKey(kPasscode, "x");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("appSecret");
        QTest::addColumn<ImportPasscodeCheck::Verdict>("verdict");
        using V = ImportPasscodeCheck::Verdict;
        // A file that is not an object, has no "app", has an "app" that is not an object, or has
        // an empty or non-string passcode needs no passcode.
        QTest::newRow("not JSON") << QStringLiteral("{oops") << kAppSecret << V::NothingToCheck;
        QTest::newRow("a list") << QStringLiteral("[1]") << kAppSecret << V::NothingToCheck;
        QTest::newRow("bare vault") << QStringLiteral(R"({"A":[]})") << kAppSecret << V::NothingToCheck;
        QTest::newRow("app not an object") << QStringLiteral(R"({"app":"x"})") << kAppSecret << V::NothingToCheck;
        QTest::newRow("passcode empty") << QStringLiteral(R"({"app":{"encryptedPassCode":""}})") << kAppSecret
                                        << V::NothingToCheck;
        QTest::newRow("passcode not text")
            << QStringLiteral(R"({"app":{"encryptedPassCode":5}})") << kAppSecret << V::NothingToCheck;
        // A real passcode with no app secret to open it gives AppSecretMissing. A wrong secret or
        // text that is not base64 gives DecryptionFailed.
        QTest::newRow("no app secret") << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"}})").arg(wrapped)
                                       << QString() << V::AppSecretMissing;
        QTest::newRow("other app secret") << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"}})").arg(foreign)
                                          << kAppSecret << V::DecryptionFailed;
        QTest::newRow("damaged") << QStringLiteral(R"({"app":{"encryptedPassCode":"not base64!"}})") << kAppSecret
                                 << V::DecryptionFailed;
        QTest::newRow("passcode") << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"}})").arg(wrapped) << kAppSecret
                                  << V::PasscodeRequired;
        // As a tree of the file reads it: of a name given twice the last value counts, and only the
        // top object's "app" and that one's own passcode.
        QTest::newRow("a later app without one")
            << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"A":[],"app":{}})").arg(wrapped) << kAppSecret
            << V::NothingToCheck;
        // The later "app" wins over the string before it, and the passcode nested in its "v" array
        // is ignored in favour of its own.
        QTest::newRow("a later app with one")
            << QStringLiteral(R"({"app":"x","app":{"v":[{"encryptedPassCode":5}],"encryptedPassCode":"%1"}})")
                   .arg(wrapped)
            << kAppSecret << V::PasscodeRequired;
        // Inside one "app" the later passcode, an object, replaces the string, so there is nothing
        // to check.
        QTest::newRow("a later passcode not text")
            << QStringLiteral(R"({"app":{"encryptedPassCode":"%1","encryptedPassCode":{}}})").arg(wrapped) << kAppSecret
            << V::NothingToCheck;
        // Only an "app" object at the top level counts, not one inside a list or under another
        // member.
        QTest::newRow("app a list") << QStringLiteral(R"({"app":[{"encryptedPassCode":"%1"}]})").arg(wrapped)
                                    << kAppSecret << V::NothingToCheck;
        QTest::newRow("passcode deeper") << QStringLiteral(R"({"x":{"app":{"encryptedPassCode":"%1"}}})").arg(wrapped)
                                         << kAppSecret << V::NothingToCheck;
        // Members that part well but are no JSON: the file is not asked about, whatever its app says.
        for (const QString& secret : {kAppSecret, QString()}) {
            // The suffix keeps row names unique across the two passes.
            const QByteArray secretState = secret.isEmpty() ? " (no app secret)" : "";
            QTest::newRow("a broken member after the passcode" + secretState)
                << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"x":tru})").arg(wrapped) << secret
                << V::NothingToCheck;
            // "t" "u" puts two strings with no separator between them. Broken JSON anywhere means
            // NothingToCheck even with no app secret, so it comes before AppSecretMissing.
            QTest::newRow("a broken member before the passcode" + secretState)
                << QStringLiteral(R"({"data":{"A":[{"title":"t" "u"}]},"app":{"encryptedPassCode":"%1"}})").arg(wrapped)
                << secret << V::NothingToCheck;
        }
        QTest::newRow("not JSON after the passcode")
            << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"A":[})").arg(wrapped) << kAppSecret
            << V::NothingToCheck;
    }

    void asksForThePasscodeOnlyWhenTheFileCarriesOne()
    {
        QFETCH(QString, text);
        QFETCH(QString, appSecret);
        QFETCH(ImportPasscodeCheck::Verdict, verdict);
        configureAppSecret(appSecret);
        ImportPasscodeCheck check = ImportPasscodeCheck::inspect(text);
        QCOMPARE(check.verdict(), verdict);
        // takeExpectedPasscode() gives the decrypted passcode only when the verdict asks for one,
        // and empty bytes otherwise.
        const SecretBuffer expected = check.takeExpectedPasscode();
        QCOMPARE(expected.view(), verdict == ImportPasscodeCheck::Verdict::PasscodeRequired ? QByteArrayView(kPasscode)
                                                                                            : QByteArrayView());
    }

    // A file the merge reads is a file whose passcode is asked first; one it refuses is asked nothing.
    void asksForThePasscodeOfEveryFileTheMergeReads_data()
    {
        const QString wrapped = EncryptionService::encryptWithKey(kPasscode, kAppSecret.toUtf8());
        // Example: nested(2) is "[[]]", two levels of list.
        const auto nested = [](int levels) { return QString(levels, u'[') + QString(levels, u']'); };
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        const int bound = BoundedJson::kMaxNesting;
        // Each file is built with a total depth one under, at, or one over kMaxNesting; only the
        // last is over the bound.
        for (const int depth : {bound - 1, bound, bound + 1}) {
            const bool readable = depth <= bound;
            const QByteArray levels = " " + QByteArray::number(depth) + " levels in all";
            // The top object is one level, so a member holding nested(depth - 1) gives depth
            // levels in all; inside "app" two levels are already used, hence depth - 2.
            QTest::newRow("a member of its own" + levels)
                << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{},"x":%2})")
                       .arg(wrapped, nested(depth - 1))
                << readable;
            QTest::newRow("a member before the passcode" + levels)
                << QStringLiteral(R"({"x":%2,"app":{"encryptedPassCode":"%1"},"data":{}})")
                       .arg(wrapped, nested(depth - 1))
                << readable;
            QTest::newRow("inside the app member" + levels)
                << QStringLiteral(R"({"app":{"encryptedPassCode":"%1","x":%2},"data":{}})")
                       .arg(wrapped, nested(depth - 2))
                << readable;
            QTest::newRow("the accounts" + levels)
                << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{},"totp":%2})")
                       .arg(wrapped, nested(depth - 1))
                << readable;
        }
    }

    void asksForThePasscodeOfEveryFileTheMergeReads()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        // The write count taken before the merge shows below that a refused file leaves the store
        // untouched.
        const int writes = m_platform.keyValueStore().writeCount();

        // The check and the merge must agree: a passcode is asked for exactly the files the merge
        // goes on to accept.
        QCOMPARE(ImportPasscodeCheck::inspect(text).verdict(), readable ? ImportPasscodeCheck::Verdict::PasscodeRequired
                                                                        : ImportPasscodeCheck::Verdict::NothingToCheck);
        const QString merged = MergePasswordService::mergeImportedPasswords(text);

        // A readable file must merge to something other than kInvalidJson, and an over-deep one to
        // exactly kInvalidJson.
        QVERIFY2(readable ? merged != MergePasswordService::kInvalidJson : merged == MergePasswordService::kInvalidJson,
                 qPrintable(merged));
        if (!readable)
            QCOMPARE(m_platform.keyValueStore().writeCount(), writes);
    }

    void anExportImportedOnTheSameDeviceLeavesTheVaultUnchanged()
    {
        // The password is encrypted under this device's vault key, as stored passwords are.
        const QString password = EncryptionService::encryptPassword(QStringLiteral("hunter2"));
        const QString stored =
            QStringLiteral(R"({"Work":[{"title":"mail","password":"%1",)"
                           R"("description":"d","updatedTime":"2025-01-01T00:00:00.000"}],"Home":[]})")
                .arg(password);
        m_platform.keyValueStore().setString(kVaultKey, stored);
        QVERIFY(LockService::setLockPassword(kPasscode));
        const QString exported = QString::fromUtf8(*VaultExport::document());

        ImportPasscodeCheck check = ImportPasscodeCheck::inspect(exported);
        QCOMPARE(check.verdict(), ImportPasscodeCheck::Verdict::PasscodeRequired);
        // The file is merged on the same device with the same key, so the stored vault text must
        // come out identical.
        QCOMPARE(MergePasswordService::mergeImportedPasswords(exported), MergePasswordService::kSuccess);
        QCOMPARE(m_platform.keyValueStore().string(kVaultKey), std::optional<QString>(stored));
    }

    void anExportOpensOnAnotherDeviceWithTheSameAppSecret()
    {
        const QString stored = QStringLiteral(R"({"Work":[{"title":"mail","password":"%1","updatedTime":"t"}]})")
                                   .arg(EncryptionService::encryptPassword(QStringLiteral("hunter2")));
        m_platform.keyValueStore().setString(kVaultKey, stored);
        const QString exported = QString::fromUtf8(*VaultExport::document());

        // A different vault key and an empty vault stand for the other device, which shares only
        // the app secret.
        m_platform.useVaultKey('o');
        m_platform.keyValueStore().remove(kVaultKey);
        QCOMPARE(MergePasswordService::mergeImportedPasswords(exported), MergePasswordService::kSuccess);
        const Json vault = Json::parse(m_platform.keyValueStore().string(kVaultKey)->toStdString());
        const QString reencrypted = QString::fromStdString(vault.at("Work").at(0).at("password").get<std::string>());
        // The password in the merged vault must decrypt under the new key to the original plain
        // text.
        QCOMPARE(SecureBytes::toUtf8(EncryptionService::decryptPassword(reencrypted).view()),
                 QStringLiteral("hunter2"));
    }

private:
    // One fixture is shared by every test; init() puts it back to the same state before each one.
    PlatformFixture m_platform;
};

} // namespace test_vault_export

QUILLBOX_TEST_GUILESS_MAIN(test_vault_export::TestVaultExport)
#include "test_vault_export.moc"
