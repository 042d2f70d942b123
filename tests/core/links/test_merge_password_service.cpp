/*
 * Checks how imported or synced password documents are merged into the stored vault and its
 * authenticator accounts, and how a sync payload is built from them. Each test creates a
 * PlatformFixture whose key-value store counts writes and can be made to fail, so a test can prove
 * that nothing was written. SenderDevice switches the fixture to another vault key to write
 * documents the way a second device would, then switches back, so the merge must reopen passwords
 * under the local key. Most tests call mergeImportedPasswords and compare its result string and
 * the stored text. mergeCategories is checked directly with plain text passwords, and
 * createSyncPayload is checked by reading its payload back.
 */
#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/links/merge_password_service.h"
#include "core/tasks/background_work.h"
#include "core/totp/totp_account_draft.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "platform/work_pool.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QtTest>

namespace test_merge_password_service {

namespace {

using Json = nlohmann::ordered_json;

// Store key under which the vault text is read and written; tests seed it directly and compare it
// byte for byte.
const QString kVaultKey = QStringLiteral("vault_categories");
// Store key of the authenticator accounts text; the tests check that it stays absent or unchanged
// when a merge fails.
const QString kAccountsKey = QStringLiteral("vault_totp");
// App secret configured before every test; a sender's fingerprint is sealed with it, so a merge
// can only open a fingerprint while this value is configured.
const QString kAppSecret = QStringLiteral("0123456789abcdefABCDEF0123456789");
// The time the tests expect on entries that carry no updatedTime: it is passed to mergeCategories
// as now, and entries merged through mergeImportedPasswords are expected to carry it too.
const QString kNow = QStringLiteral("2026-03-01T12:00:00.000");
// The time filled into stored entries whose updatedTime is missing or empty, as the expected text
// in anEmptyObjectRewritesTheVaultWithMissingTimesFilled spells out.
const QString kMissing = QStringLiteral("1970-01-01T00:00:00.000");

// Re-initializes AppConfig from an environment that holds only APP_SECRET. Only a null QString
// leaves the variable out, so passing QString() simulates an unconfigured secret, while any
// non-null text, even an empty one, is inserted.
void configureAppSecret(const QString& secret)
{
    QProcessEnvironment environment;
    if (!secret.isNull())
        environment.insert(QStringLiteral("APP_SECRET"), secret);
    AppConfig::initialize({}, environment);
}

// Opens a password with the key that is active at the time of the call. Callers therefore rely on
// SenderDevice having switched back to the local key, and a mismatch shows up as a wrong or failed
// decryption.
QString decrypted(const QString& encrypted)
{
    const SecretBuffer plain = EncryptionService::decryptPassword(encrypted);
    return SecureBytes::toUtf8(plain.view());
}

// Returns the raw stored vault text, or a marker when the key is absent, so a test that expects
// stored text fails visibly instead of comparing against nothing.
QString storedVault(PlatformFixture& platform)
{
    return platform.keyValueStore().string(kVaultKey).value_or(QStringLiteral("<absent>"));
}

// Compact dump with no indentation and ensure_ascii off, so non-ASCII text stays literal and the
// result can be compared with stored text as written by the code under test.
QString text(const Json& json)
{
    return QString::fromStdString(json.dump(-1, ' ', false));
}

// Members come out in the order title, password, updatedTime because the JSON type keeps insertion
// order. updatedTime is set only for a non-empty time, which lets tests build entries without a
// time and so exercise the rule that a missing time counts as now.
Json entry(const QString& title, const QString& password, const QString& updatedTime = {})
{
    Json object = {{"title", title.toStdString()}, {"password", password.toStdString()}};
    if (!updatedTime.isEmpty())
        object["updatedTime"] = updatedTime.toStdString();
    return object;
}

// Builds documents as another device writes them: its passwords under its own key, and that key
// as the fingerprint under the shared app secret. Afterwards this device's key is in the store.
class SenderDevice
{
public:
    // Selects the vault key named 's', copies its text for later fingerprints, then selects 'l'
    // again. The test therefore runs as the local device from here on, and the sender key exists
    // only inside this object.
    explicit SenderDevice(PlatformFixture& platform) : m_platform(platform)
    {
        platform.useVaultKey('s');
        m_key = EncryptionService::getKeyString().view().toByteArray();
        platform.useVaultKey('l');
    }

    // Seals under the sender key and then reselects 'l', so every call leaves the local key active
    // for the merge that follows.
    QString encrypt(const QString& password) const
    {
        m_platform.useVaultKey('s');
        const QString sealed = EncryptionService::encryptPassword(password);
        m_platform.useVaultKey('l');
        return sealed;
    }

    // Encrypts the sender key with the app secret as the key. The receiving side decrypts this to
    // learn which key opens the document's passwords.
    QString fingerprint() const { return EncryptionService::encryptWithKey(m_key, kAppSecret.toUtf8()); }

    // Wraps the categories in the envelope that has app and data members. totp is added only when
    // a non-null value is given, so the default argument yields a document with no totp member at
    // all.
    QString document(const Json& data, const Json& totp = Json()) const
    {
        Json document = {{"app", {{"name", "quillbox"}, {"fingerprint", fingerprint().toStdString()}}}, {"data", data}};
        if (!totp.is_null())
            document["totp"] = totp;
        return text(document);
    }

private:
    // Held by reference, so the fixture must outlive the sender; every test declares the fixture
    // first.
    PlatformFixture& m_platform;
    // The sender key's text, captured once at construction and used for every fingerprint.
    QByteArray m_key;
};

// An account of the sender, linked to the entry of that title in category A.
Json linkedAccount(const SenderDevice& sender, const char* title)
{
    // The fixed id "acc" lets tests find the account with TotpStore::findById and compare it
    // against an entry's totpId after the merge.
    return {{"id", "acc"},
            {"label", "bob"},
            {"encryptedSecret", sender.encrypt(QStringLiteral("JBFHX9CSUMMI2IFV")).toStdString()},
            {"linkedCategory", "A"},
            {"linkedTitle", title},
            {"updatedTime", "2024-01-01T00:00:00.000"}};
}

// Builds an entry from raw name-value members, so hasDuplicateTitle can be given an entry that has
// no title member at all.
VaultEntry vaultEntry(std::initializer_list<VaultEntry::Member> members)
{
    return VaultEntry(members);
}

// Parses text into categories without touching the store, so titleRule can call mergeCategories on
// documents written inline.
QList<VaultCategory> categories(const QString& json)
{
    return VaultDocument::fromText(json).categories();
}

// Starts from an empty document and replaces its categories, so the merged list is serialized the
// same way as stored vault text and can be compared with a literal.
QString textOf(const QList<VaultCategory>& merged)
{
    VaultDocument document = VaultDocument::fromText(QStringLiteral("{}"));
    document.categories() = merged;
    return document.toText();
}

} // namespace

// Each slot builds its own PlatformFixture, so stored keys, the active vault key and write
// counters never carry over from one test to the next.
class TestMergePasswordService : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function, which restores the secret after tests that
    // clear it with configureAppSecret(QString()).
    void init() { configureAppSecret(kAppSecret); }

    // Each row gives an input document, whether the app secret is configured, and the result
    // string the merge must return without writing anything.
    void refusedDocumentsLeaveTheVaultUntouched_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("appSecretConfigured");
        QTest::addColumn<QString>("expected");
        const bool yes = true;
        // Text that does not parse, and JSON whose top level is not an object, both report
        // invalid_json.
        QTest::newRow("not JSON") << QStringLiteral("{") << yes << QStringLiteral("invalid_json");
        QTest::newRow("array") << QStringLiteral("[]") << yes << QStringLiteral("invalid_json");
        QTest::newRow("text") << QStringLiteral(R"("x")") << yes << QStringLiteral("invalid_json");
        // When the document has a data member it is read as an envelope, and an app or data member
        // of the wrong type is a structure error.
        QTest::newRow("app is a number") << QStringLiteral(R"({"app":5,"data":{}})") << yes
                                         << QStringLiteral("invalid_structure");
        QTest::newRow("data is an array")
            << QStringLiteral(R"({"app":{},"data":[]})") << yes << QStringLiteral("invalid_structure");
        QTest::newRow("data is null") << QStringLiteral(R"({"app":null,"data":null})") << yes
                                      << QStringLiteral("invalid_structure");
        QTest::newRow("fingerprint is a number")
            << QStringLiteral(R"({"app":{"fingerprint":5},"data":{}})") << yes << QStringLiteral("invalid_structure");
        // A fingerprint needs the app secret to open. With none configured the result is
        // decryption_failed even though the document is well formed.
        QTest::newRow("fingerprint without app secret") << QStringLiteral(R"({"app":{"fingerprint":"x"},"data":{}})")
                                                        << false << QStringLiteral("decryption_failed");
        QTest::newRow("fingerprint that does not open")
            << QStringLiteral(R"({"app":{"fingerprint":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},"data":{}})") << yes
            << QStringLiteral("decryption_failed");
        // With no data member the document is treated as a plain export, so "app" is a category
        // whose value is not an array; this gives the same result as the row at 161.
        QTest::newRow("app without data")
            << QStringLiteral(R"({"app":{"name":"x"}})") << yes << QStringLiteral("decryption_failed");
        // A title that is not text is a structure error both in a plain export and inside an
        // envelope's data, while a category or entry of the wrong shape (the rows at 161 and 163)
        // reports decryption_failed.
        QTest::newRow("member not a text")
            << QStringLiteral(R"({"A":[{"title":1}]})") << yes << QStringLiteral("invalid_structure");
        QTest::newRow("member not a text in data") << QStringLiteral(R"({"app":null,"data":{"A":[{"title":null}]}})")
                                                   << yes << QStringLiteral("invalid_structure");
        QTest::newRow("category not an array")
            << QStringLiteral(R"({"A":{"title":"x"}})") << yes << QStringLiteral("decryption_failed");
        QTest::newRow("entry not an object")
            << QStringLiteral(R"({"A":["x"]})") << yes << QStringLiteral("decryption_failed");
        // Without a fingerprint, passwords are opened with this device's key; one that does not
        // open rejects the whole document.
        QTest::newRow("password that does not open") << QStringLiteral(R"({"A":[{"title":"x","password":"bm9wZQ=="}]})")
                                                     << yes << QStringLiteral("decryption_failed");
        // Parsing is strict about the whole text, so anything after the closing brace is rejected.
        QTest::newRow("text after the object")
            << QStringLiteral(R"({"A":[]} x)") << yes << QStringLiteral("invalid_json");
        // Members the merge never reads must still be valid JSON; a broken one fails the document
        // even when data itself is fine.
        QTest::newRow("malformed member beside well-formed data")
            << QStringLiteral(R"({"app":null,"data":{"A":[]},"x":tru})") << yes << QStringLiteral("invalid_json");
        // A number beyond the range of a double counts as invalid JSON, not as a value to be
        // ignored.
        QTest::newRow("number out of range beside data")
            << QStringLiteral(R"({"app":null,"data":{},"n":1e400})") << yes << QStringLiteral("invalid_json");
        QTest::newRow("app and data as arrays")
            << QStringLiteral(R"({"app":[],"data":[]})") << yes << QStringLiteral("invalid_structure");
        // With two data members the last one is used: the first is valid, but the second has a
        // number title, so the row reports invalid_structure.
        QTest::newRow("the last of two data members counts")
            << QStringLiteral(R"({"app":null,"data":{"A":[]},"data":{"A":[{"title":1}]}})") << yes
            << QStringLiteral("invalid_structure");
        // The first data member is still parsed, so a syntax error inside it rejects the document
        // even though a later data member replaces it.
        QTest::newRow("the first of two data members is still checked")
            << QStringLiteral(R"({"app":null,"data":{"A":[}, "data":{}})") << yes << QStringLiteral("invalid_json");
        // The JSON library takes a NUL for the end of the text; JSON allows none anywhere.
        const QChar nul(u'\0');
        QTest::newRow("NUL between the members")
            << QStringLiteral(R"({"app":{})") + nul + QStringLiteral(R"(,"data":{}})") << yes
            << QStringLiteral("invalid_json");
        QTest::newRow("NUL after the categories")
            << QStringLiteral(R"({"A":[]})") + nul + QStringLiteral("garbage") << yes << QStringLiteral("invalid_json");
        QTest::newRow("NUL inside a member's value")
            << QStringLiteral(R"({"app":{"name":"a)") + nul + QStringLiteral(R"("},"data":{}})") << yes
            << QStringLiteral("invalid_json");
        // nested(257) puts 257 nested arrays inside the outer object, which exceeds a depth of 256
        // whether or not the outer object is counted.
        const auto nested = [](int levels) { return QString(levels, u'[') + QString(levels, u']'); };
        QTest::newRow("nested deeper than 256") << QStringLiteral(R"({"app":null,"data":{},"x":)") + nested(257) + u'}'
                                                << yes << QStringLiteral("invalid_json");
        // The depth limit also applies when the document is a plain export and not an envelope.
        QTest::newRow("nested deeper than 256 in a plain export")
            << QStringLiteral(R"({"A":)") + nested(257) + u'}' << yes << QStringLiteral("invalid_json");
    }

    // The write count is taken after the vault is seeded, so the later comparison proves that no
    // write happened at all, not merely that the same text was written back.
    void refusedDocumentsLeaveTheVaultUntouched()
    {
        QFETCH(QString, document);
        QFETCH(bool, appSecretConfigured);
        QFETCH(QString, expected);
        PlatformFixture platform;
        configureAppSecret(appSecretConfigured ? kAppSecret : QString());
        const QString vault = QStringLiteral(R"({"A":[{"title":"kept","password":""}]})");
        platform.keyValueStore().setString(kVaultKey, vault);
        const int writes = platform.keyValueStore().writeCount();

        QCOMPARE(MergePasswordService::mergeImportedPasswords(document), expected);

        QCOMPARE(platform.keyValueStore().writeCount(), writes);
        QCOMPARE(storedVault(platform), vault);
    }

    // An empty import adds nothing but still rewrites the vault. Every entry whose updatedTime is
    // missing or empty gets the value of kMissing, while category order and the empty category are
    // kept.
    void anEmptyObjectRewritesTheVaultWithMissingTimesFilled()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(
            kVaultKey, QStringLiteral(R"({"B":[{"title":"x","updatedTime":""}],"Empty":[],"A":[{"title":"y"}]})"));

        QCOMPARE(MergePasswordService::mergeImportedPasswords(QStringLiteral("{}")), QStringLiteral("success"));

        QCOMPARE(storedVault(platform),
                 QStringLiteral(R"({"B":[{"title":"x","updatedTime":"1970-01-01T00:00:00.000"}],)"
                                R"("Empty":[],"A":[{"title":"y","updatedTime":"1970-01-01T00:00:00.000"}]})"));
    }

    // With no stored vault, the import becomes the whole vault. Passwords are sealed again under
    // the local key, and the inline authenticator members are dropped while totpId and unknown
    // members such as extra are kept in their order. The second entry, which has no time and an
    // empty password, gets kNow and keeps its empty password.
    void anExportBecomesTheWholeVaultWhenNoneIsStored()
    {
        PlatformFixture platform;
        const SenderDevice sender(platform);
        Json data = Json::object();
        Json first = entry(QStringLiteral("mail"), sender.encrypt(QStringLiteral("hunter2")),
                           QStringLiteral("2024-01-01T00:00:00.000"));
        first["totpSecret"] = "S";
        first["totpId"] = "id-1";
        first["totpAlgorithm"] = "SHA1";
        first["totpDigits"] = "6";
        first["totpPeriod"] = "30";
        first["extra"] = "kept";
        // Two entries with the same title in a category that is not yet stored are both kept;
        // title matching only applies against categories that already exist.
        data["Email"] = Json::array({first, entry(QStringLiteral("mail"), QString())});
        data["Empty"] = Json::array();

        QCOMPARE(MergePasswordService::mergeImportedPasswords(sender.document(data)), QStringLiteral("success"));

        const VaultDocument vault = VaultDocument::load();
        QCOMPARE(vault.categories().size(), 2);
        QCOMPARE(vault.categories().at(1).name, QStringLiteral("Empty"));
        const QList<VaultEntry>& entries = vault.categories().at(0).entries;
        QCOMPARE(entries.size(), 2);
        QCOMPARE(decrypted(entries.at(0).password()), QStringLiteral("hunter2"));
        QStringList members;
        for (const auto& [name, value] : entries.at(0).members())
            members.append(name);
        QCOMPARE(members,
                 (QStringList{QStringLiteral("title"), QStringLiteral("password"), QStringLiteral("updatedTime"),
                              QStringLiteral("totpId"), QStringLiteral("extra")}));
        QCOMPARE(entries.at(1).updatedTime(), kNow);
        QCOMPARE(entries.at(1).password(), QString());
    }

    // The title ends in an unpaired surrogate. The expected value is whatever a UTF-8 round trip
    // makes of it, so the check holds without naming a particular replacement character.
    void aLoneSurrogateInAnImportedTextIsReplacedAsInUtf8()
    {
        PlatformFixture platform;
        const QString title = QStringLiteral("x") + QChar(0xD800);

        QCOMPARE(MergePasswordService::mergeImportedPasswords(QStringLiteral(R"({"A":[{"title":"%1"}]})").arg(title)),
                 QStringLiteral("success"));

        QCOMPARE(VaultDocument::load().categories().at(0).entries.at(0).title(), QString::fromUtf8(title.toUtf8()));
    }

    // The stored entry keeps its totpSecret, while the totpDigits and totpPeriod of the imported
    // entry are removed, so inline authenticator fields only ever come from entries that are
    // already stored.
    void inlineAuthenticatorFieldsGoOnlyFromImportedEntries()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(
            kVaultKey, QStringLiteral(R"({"A":[{"title":"x","password":"","totpSecret":"S","updatedTime":"2024"}]})"));
        const QString imported = QStringLiteral(
            R"({"A":[{"title":"y","totpDigits":"6","password":"","totpPeriod":"30","updatedTime":"2024"}]})");

        QCOMPARE(MergePasswordService::mergeImportedPasswords(imported), QStringLiteral("success"));

        QCOMPARE(storedVault(platform),
                 QStringLiteral(R"({"A":[{"title":"x","password":"","totpSecret":"S","updatedTime":"2024"},)"
                                R"({"title":"y","password":"","updatedTime":"2024"}]})"));
    }

    // Stored vault texts that the merge cannot read: a title that is not text, text that is not
    // JSON, and a top level that is not an object.
    void anUnreadableStoredVaultIsLeftByteForByte_data()
    {
        QTest::addColumn<QString>("vault");
        QTest::newRow("number title") << QStringLiteral(R"({"A":[{"title":1,"password":""}]})");
        QTest::newRow("not JSON") << QStringLiteral("{\"A\": [");
        QTest::newRow("array") << QStringLiteral(R"([{"title":"x"}])");
    }

    // The merge reports save_failed and writes nothing, and because the vault could not be written
    // the carried accounts are not stored either; the accounts key never appears.
    void anUnreadableStoredVaultIsLeftByteForByte()
    {
        QFETCH(QString, vault);
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, vault);
        const int writes = platform.keyValueStore().writeCount();
        const SenderDevice sender(platform);
        const Json totp =
            Json::array({{{"id", "a"}, {"encryptedSecret", sender.encrypt(QStringLiteral("JBSWY3DP")).toStdString()}}});

        QCOMPARE(MergePasswordService::mergeImportedPasswords(
                     sender.document({{"A", Json::array({entry(QStringLiteral("new"), QString())})}}, totp)),
                 QStringLiteral("save_failed"));

        QCOMPARE(storedVault(platform), vault);
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
        QVERIFY(!platform.keyValueStore().contains(kAccountsKey));
    }

    // With writes failing, the merge reports save_failed and the vault text is unchanged once
    // writes are allowed again. With reads failing, it also reports save_failed, because the
    // stored vault cannot be loaded for merging.
    void aFailingStoreReportsSaveFailed()
    {
        PlatformFixture platform;
        const QString vault = QStringLiteral(R"({"A":[]})");
        platform.keyValueStore().setString(kVaultKey, vault);
        platform.keyValueStore().setFailingWrites(true);
        QCOMPARE(MergePasswordService::mergeImportedPasswords(QStringLiteral(R"({"A":[{"title":"x"}]})")),
                 QStringLiteral("save_failed"));
        platform.keyValueStore().setFailingWrites(false);
        QCOMPARE(storedVault(platform), vault);

        platform.keyValueStore().setFailingReads(true);
        QCOMPARE(MergePasswordService::mergeImportedPasswords(QStringLiteral(R"({"A":[{"title":"x"}]})")),
                 QStringLiteral("save_failed"));
    }

    // Each row gives a stored vault, an imported document and the expected merged text. Passwords
    // are plain text here because titleRule compares them directly as strings.
    void titleRule_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("imported");
        QTest::addColumn<QString>("merged");
        const QString t1 = QStringLiteral("2024-01-01T00:00:00.000");
        // An equal password under the same title adds nothing. The stored entry keeps its own
        // time, and its missing totpId is taken from the imported entry.
        QTest::newRow("same title, same password: nothing added, id lent")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2030","totpId":"t"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024","totpId":"t"}]})");
        // When both entries have a totpId, the stored one is kept.
        QTest::newRow("same password, stored id kept")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","totpId":"mine","updatedTime":"2024"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","totpId":"theirs"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","totpId":"mine","updatedTime":"2024"}]})");
        // An imported password equal to any stored entry of that title counts as already present,
        // even one that is not first in the group.
        QTest::newRow("equal to any member of the group")
            << QStringLiteral(
                   R"({"A":[{"title":"x","password":"p1","updatedTime":"2024"},{"title":"x","password":"p2","updatedTime":"2024"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p2","updatedTime":"2030"}]})")
            << QStringLiteral(
                   R"({"A":[{"title":"x","password":"p1","updatedTime":"2024"},{"title":"x","password":"p2","updatedTime":"2024"}]})");
        // The import is newer than each stored "x", so all of them are removed, and the new entry
        // goes after the untouched "y". It takes t2, the totpId of the first stored "x" that has
        // one, because the first "x" has none.
        QTest::newRow("newer replaces the group, goes last, takes the first id")
            << QStringLiteral(
                   R"({"A":[{"title":"x","password":"p1","updatedTime":"2024"},{"title":"y","updatedTime":"2024"},)"
                   R"({"title":"x","password":"p2","updatedTime":"2025","totpId":"t2"},{"title":"x","totpId":"t3","updatedTime":"2020"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"new","updatedTime":"2026"}]})")
            << QStringLiteral(
                   R"({"A":[{"title":"y","updatedTime":"2024"},{"title":"x","password":"new","updatedTime":"2026","totpId":"t2"}]})");
        // A newer imported entry that has its own totpId keeps it instead of taking the stored
        // one.
        QTest::newRow("newer keeps its own id")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024","totpId":"old"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q","updatedTime":"2025","totpId":"new"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q","updatedTime":"2025","totpId":"new"}]})");
        // Only a strictly newer time replaces; an equal time keeps the stored entry.
        QTest::newRow("equal time is dropped")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q","updatedTime":"2024"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024"}]})");
        QTest::newRow("earlier is dropped")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q","updatedTime":"2023"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024"}]})");
        // The imported entry has no time, so it counts as kNow, which is earlier than the stored
        // time; it is dropped.
        QTest::newRow("no time counts as now")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2099"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2099"}]})");
        // With no time the import counts as kNow, which is later than t1, so it replaces the
        // stored entry and is written with kNow as its time.
        QTest::newRow("no time replaces a dated entry")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"%1"}]})").arg(t1)
            << QStringLiteral(R"({"A":[{"title":"x","password":"q"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q","updatedTime":"%1"}]})").arg(kNow);
        // The first "n" meets no stored "n" and is added. The second is newer and replaces it. The
        // third has an equal password and is dropped, and the fourth is older and is dropped,
        // leaving password 2 at the second entry's time.
        QTest::newRow("two new entries of one title: the second meets the first")
            << QStringLiteral(R"({"A":[]})")
            << QStringLiteral(
                   R"({"A":[{"title":"n","password":"1","updatedTime":"2024"},{"title":"n","password":"2","updatedTime":"2025"},)"
                   R"({"title":"n","password":"2","updatedTime":"2026"},{"title":"n","password":"3","updatedTime":"2000"}]})")
            << QStringLiteral(R"({"A":[{"title":"n","password":"2","updatedTime":"2025"}]})");
        // A category that is not stored is appended after the existing ones as it is, duplicates
        // included, and its entry without a time gets kNow.
        QTest::newRow("a new category is appended whole, duplicates included")
            << QStringLiteral(R"({"A":[{"title":"x","updatedTime":"2024"}],"Empty":[]})")
            << QStringLiteral(
                   R"({"New":[{"title":"d","password":"1"},{"title":"d","password":"2","updatedTime":"2020"}]})")
            << QStringLiteral(
                   R"({"A":[{"title":"x","updatedTime":"2024"}],"Empty":[],)"
                   R"("New":[{"title":"d","password":"1","updatedTime":"%1"},{"title":"d","password":"2","updatedTime":"2020"}]})")
                   .arg(kNow);
        // The stored entry has no title member, so it is no candidate and the imported "" entry is
        // added. The untitled import then counts as the empty title, meets that added entry, and
        // is dropped as older.
        QTest::newRow("an entry without a title is no candidate, but counts as the empty title")
            << QStringLiteral(R"({"A":[{"password":"p","updatedTime":"2024"}]})")
            << QStringLiteral(
                   R"({"A":[{"title":"","password":"q","updatedTime":"2020"},{"password":"r","updatedTime":"2019"}]})")
            << QStringLiteral(
                   R"({"A":[{"password":"p","updatedTime":"2024"},{"title":"","password":"q","updatedTime":"2020"}]})");
        // Titles compare case-sensitively, so "X" is a new entry beside "x".
        QTest::newRow("titles differ in letter case")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p","updatedTime":"2024"}]})")
            << QStringLiteral(R"({"A":[{"title":"X","password":"q","updatedTime":"2020"}]})")
            << QStringLiteral(
                   R"({"A":[{"title":"x","password":"p","updatedTime":"2024"},{"title":"X","password":"q","updatedTime":"2020"}]})");
        // The stored entry without a time is given kMissing before the comparison, so any dated
        // import is newer and replaces it.
        QTest::newRow("missing stored times are filled")
            << QStringLiteral(R"({"A":[{"title":"x","password":"p"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q","updatedTime":"2020"}]})")
            << QStringLiteral(R"({"A":[{"title":"x","password":"q","updatedTime":"2020"}]})");
    }

    // sameText compares sealed passwords as plain strings, which suits rows written in plain text;
    // kNow is passed as the time given to undated entries.
    void titleRule()
    {
        QFETCH(QString, existing);
        QFETCH(QString, imported);
        QFETCH(QString, merged);
        const auto sameText = [](const QString& left, const QString& right) { return left == right; };
        QCOMPARE(
            textOf(MergePasswordService::mergeCategories(categories(existing), categories(imported), sameText, kNow)),
            merged);
    }

    // The same password sealed under two different keys is recognized as equal, so the vault text
    // stays exactly as stored, its earlier time included. A different password with a later time
    // then replaces it and opens with the local key.
    void equalPasswordsAreRecognisedAcrossKeys()
    {
        PlatformFixture platform;
        const SenderDevice sender(platform);
        const QString local = EncryptionService::encryptPassword(QStringLiteral("same"));
        const QString vault = text({{"A", Json::array({entry(QStringLiteral("x"), local, QStringLiteral("2024"))})}});
        platform.keyValueStore().setString(kVaultKey, vault);

        const Json data = {{"A", Json::array({entry(QStringLiteral("x"), sender.encrypt(QStringLiteral("same")),
                                                    QStringLiteral("2030"))})}};
        QCOMPARE(MergePasswordService::mergeImportedPasswords(sender.document(data)), QStringLiteral("success"));
        QCOMPARE(storedVault(platform), vault);

        const Json changed = {{"A", Json::array({entry(QStringLiteral("x"), sender.encrypt(QStringLiteral("other")),
                                                       QStringLiteral("2030"))})}};
        QCOMPARE(MergePasswordService::mergeImportedPasswords(sender.document(changed)), QStringLiteral("success"));
        QCOMPARE(decrypted(VaultDocument::load().categories().at(0).entries.at(0).password()), QStringLiteral("other"));
    }

    // An empty fingerprint means the passwords are sealed under this device's key: the local
    // password is stored unchanged. After switching to key 'o' it no longer opens, while an empty
    // password needs no key and still merges.
    void anEmptyFingerprintNeedsThisDevicesKey()
    {
        PlatformFixture platform;
        const QString local = EncryptionService::encryptPassword(QStringLiteral("mine"));
        const auto document = [](const QString& password) {
            return text({{"app", {{"fingerprint", ""}}},
                         {"data", {{"A", Json::array({entry(QStringLiteral("x"), password)})}}}});
        };
        QCOMPARE(MergePasswordService::mergeImportedPasswords(document(local)), QStringLiteral("success"));
        QCOMPARE(VaultDocument::load().categories().at(0).entries.at(0).password(), local);

        platform.useVaultKey('o');
        QCOMPARE(MergePasswordService::mergeImportedPasswords(document(local)), QStringLiteral("decryption_failed"));
        QCOMPARE(MergePasswordService::mergeImportedPasswords(document(QString())), QStringLiteral("success"));
    }

    // The account's secret is sealed again under the local key, and the entry named by
    // linkedCategory and linkedTitle gets the account's id as its totpId.
    void accountsAreMergedAndLinkedAfterTheVault()
    {
        PlatformFixture platform;
        const SenderDevice sender(platform);
        const Json account = {{"id", "acc"},
                              {"label", "bob"},
                              {"issuer", ""},
                              {"encryptedSecret", sender.encrypt(QStringLiteral("JBFHX9CSUMMI2IFV")).toStdString()},
                              {"algorithm", "SHA1"},
                              {"digits", "6"},
                              {"period", "30"},
                              {"linkedCategory", "A"},
                              {"linkedTitle", "x"},
                              {"updatedTime", "2024-01-01T00:00:00.000"}};
        const Json data = {{"A", Json::array({entry(QStringLiteral("x"), QString(), QStringLiteral("2024"))})}};

        QCOMPARE(MergePasswordService::mergeImportedPasswords(sender.document(data, Json::array({account}))),
                 QStringLiteral("success"));

        const std::optional<TotpItem> merged = TotpStore::findById(QStringLiteral("acc"));
        QVERIFY(merged);
        QCOMPARE(decrypted(merged->encryptedSecret), QStringLiteral("JBFHX9CSUMMI2IFV"));
        QCOMPARE(VaultDocument::load().categories().at(0).entries.at(0).totpId(), QStringLiteral("acc"));
    }

    // An account of the other device linked to the entry a local account is linked to: the older
    // claim keeps the entry on both sides, the other account's link is cleared with the merge, and
    // deleting that account afterwards leaves the entry's link alone.
    void aMergeLeavesOneAccountLinkedToAnEntry_data()
    {
        QTest::addColumn<QString>("localTime");
        QTest::addColumn<QString>("keeper");
        // The imported account "acc" carries a fixed time from linkedAccount; the local account's
        // time falls before or after it.
        QTest::newRow("the local account is older")
            << QStringLiteral("2023-01-01T00:00:00.000") << QStringLiteral("local");
        QTest::newRow("the local account is newer")
            << QStringLiteral("2025-01-01T00:00:00.000") << QStringLiteral("acc");
    }

    // The stored entry starts linked to the local account. After the merge, exactly one account
    // must claim A/x, and the entry's totpId must name that same account.
    void aMergeLeavesOneAccountLinkedToAnEntry()
    {
        QFETCH(QString, localTime);
        QFETCH(QString, keeper);
        PlatformFixture platform;
        const SenderDevice sender(platform);
        TotpItem local;
        local.id = QStringLiteral("local");
        local.encryptedSecret = EncryptionService::encryptPassword(QStringLiteral("GEZDGNBVGY3TQOJQ"));
        local.setLink(QStringLiteral("A"), QStringLiteral("x"));
        local.updatedTime = localTime;
        platform.keyValueStore().setString(kAccountsKey, TotpDocument::toText({local}));
        platform.keyValueStore().setString(
            kVaultKey,
            QStringLiteral(R"({"A":[{"title":"x","password":"","totpId":"local","updatedTime":"%1"}]})").arg(kNow));

        QCOMPARE(MergePasswordService::mergeImportedPasswords(
                     sender.document({{"A", Json::array()}}, Json::array({linkedAccount(sender, "x")}))),
                 QStringLiteral("success"));

        QStringList linked;
        for (const TotpItem& item : TotpStore::loadAll()) {
            if (item.isLinkedTo(QStringLiteral("A"), QStringLiteral("x")))
                linked.append(item.id);
        }
        QCOMPARE(linked, QStringList{keeper});
        QCOMPARE(VaultDocument::load().categories().at(0).entries.at(0).totpId(), keeper);

        // Removes the account that lost the link; the entry must keep pointing at the one that
        // kept it.
        TotpStore::remove(keeper == QStringLiteral("acc") ? QStringLiteral("local") : QStringLiteral("acc"));
        QCOMPARE(VaultDocument::load().categories().at(0).entries.at(0).totpId(), keeper);
    }

    // Each row gives the carried accounts as JSON text, the accounts already stored, and the
    // expected result. %1 is replaced with a secret sealed by the sender before parsing.
    void accountsThatFailLeaveVaultAndAccountsAsTheyWere_data()
    {
        QTest::addColumn<QString>("totp");
        QTest::addColumn<QString>("storedAccounts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no encryptedSecret")
            << QStringLiteral(R"([{"id":"a"}])") << QString() << QStringLiteral("decryption_failed");
        // Stored accounts that cannot be parsed make the save fail, not the decryption.
        QTest::newRow("unreadable stored accounts") << QStringLiteral(R"([{"id":"a","encryptedSecret":"%1"}])")
                                                    << QStringLiteral("{broken") << QStringLiteral("save_failed");
        // A totp member that is not an array is ignored, and the vault still merges.
        QTest::newRow("totp not an array is ignored")
            << QStringLiteral(R"({"id":"a"})") << QString() << QStringLiteral("success");
        QTest::newRow("empty totp list") << QStringLiteral("[]") << QString() << QStringLiteral("success");
    }

    // Nothing is stored before the merge, so a failed merge must leave the vault key absent. The
    // stored accounts must end exactly as seeded; when none were seeded, an absent key reads as an
    // empty string and matches the null row value.
    void accountsThatFailLeaveVaultAndAccountsAsTheyWere()
    {
        QFETCH(QString, totp);
        QFETCH(QString, storedAccounts);
        QFETCH(QString, expected);
        PlatformFixture platform;
        const SenderDevice sender(platform);
        if (!storedAccounts.isNull())
            platform.keyValueStore().setString(kAccountsKey, storedAccounts);
        // Substitutes the sealed secret into the row text before parsing, since the sealed value
        // only exists at run time.
        const Json accounts = Json::parse(
            QString(totp).replace(QStringLiteral("%1"), sender.encrypt(QStringLiteral("JBSWY3DP"))).toStdString());
        const Json data = {{"A", Json::array({entry(QStringLiteral("x"), sender.encrypt(QStringLiteral("pw")))})}};

        QCOMPARE(MergePasswordService::mergeImportedPasswords(sender.document(data, accounts)), expected);

        if (expected == MergePasswordService::kSuccess)
            QCOMPARE(decrypted(VaultDocument::load().categories().at(0).entries.at(0).password()),
                     QStringLiteral("pw"));
        else
            QVERIFY2(!platform.keyValueStore().contains(kVaultKey), qPrintable(storedVault(platform)));
        QCOMPARE(platform.keyValueStore().string(kAccountsKey).value_or(QString()), storedAccounts);
    }

    // A merge with accounts writes the vault with the links into it and the accounts; whichever of
    // these writes the store refuses, both documents end as they were stored before.
    void aMergeRefusedAtAnyWriteLeavesBothDocumentsAsTheyWere()
    {
        const QString vaultBefore = text({{"A", Json::array({entry(QStringLiteral("x"), QString(), kNow)})}});
        int writesOfAWholeMerge = 0;
        for (int refused = 1; refused <= 10 && writesOfAWholeMerge == 0; ++refused) {
            PlatformFixture platform;
            const SenderDevice sender(platform);
            const Json account = linkedAccount(sender, "y");
            const Json data = {{"A", Json::array({entry(QStringLiteral("y"), sender.encrypt(QStringLiteral("pw")))})}};
            platform.keyValueStore().setString(kVaultKey, vaultBefore);
            // Adds a local account first so the accounts key exists, which makes the check that it
            // is unchanged meaningful.
            TotpAccountDraft draft;
            draft.secret = QStringLiteral("GEZDGNBVGY3TQOJQ");
            TotpStore::addFromDraft(draft);
            const std::optional<QString> accountsBefore = platform.keyValueStore().string(kAccountsKey);
            // Counted after all setup, so only the merge's own writes are measured.
            const int writesBefore = platform.keyValueStore().writeCount();
            // The store refuses the write with this index among the writes that follow, which the
            // success branch confirms by comparing the index with the number of writes plus one.
            platform.keyValueStore().refuseWrite(refused);

            const QString result =
                MergePasswordService::mergeImportedPasswords(sender.document(data, Json::array({account})));

            const QByteArray step = "refused write " + QByteArray::number(refused);
            // Succeeding means the refused index lay beyond the last write of the merge, so the
            // index equals the merge's writes plus one.
            if (result == MergePasswordService::kSuccess) {
                writesOfAWholeMerge = platform.keyValueStore().writeCount() - writesBefore;
                QCOMPARE(refused, writesOfAWholeMerge + 1);
                continue;
            }
            QVERIFY2(result == MergePasswordService::kSaveFailed, step);
            QVERIFY2(storedVault(platform) == vaultBefore, step);
            QVERIFY2(platform.keyValueStore().string(kAccountsKey) == accountsBefore, step);
        }
        // The vault with the links the accounts write into it, and the accounts: one transaction of
        // two keys.
        QCOMPARE(writesOfAWholeMerge, 2);
    }

    // Once the write of a merge in the background began, the vault and the accounts are stored even
    // when the page that asked went meanwhile, or the app quits before the event loop hands the
    // write back: the page only misses the answer.
    void aMergeWhoseVaultIsWrittenIsMadeWholeWhenItsPageGoes()
    {
        PlatformFixture platform;
        const SenderDevice sender(platform);
        const Json account = linkedAccount(sender, "x");
        const Json data = {{"A", Json::array({entry(QStringLiteral("x"), sender.encrypt(QStringLiteral("pw")))})}};
        // The page is owned through a pointer so it can be destroyed between preparing the merge
        // and finishing its write.
        auto page = std::make_unique<QObject>();
        std::optional<QString> answer;
        MergePasswordService::mergeInBackground(page.get(), sender.document(data, Json::array({account})),
                                                [&answer](const QString& result) { answer = result; });
        // The merge is prepared, and its answer starts the vault's write.
        WorkPool::instance().waitForDone();
        // Delivers the posted answer of the preparation step, which starts the write.
        QCoreApplication::sendPostedEvents();

        // The page goes away while the write is still running.
        page.reset();
        // Waits for the background write, so the stored documents can be checked.
        BackgroundWork::finishAll();

        QCOMPARE(VaultDocument::load().categories().at(0).entries.at(0).totpId(), QStringLiteral("acc"));
        QVERIFY(TotpStore::findById(QStringLiteral("acc")));
        // Delivers any pending event; the callback must not run, because its page no longer
        // exists.
        QCoreApplication::processEvents();
        QCOMPARE(answer, std::nullopt);
    }

    // A vault stored by another writer while a merge in the background was prepared is not written
    // over.
    void aVaultStoredMeanwhileIsNotWrittenOver()
    {
        PlatformFixture platform;
        const SenderDevice sender(platform);
        const Json data = {{"A", Json::array({entry(QStringLiteral("x"), sender.encrypt(QStringLiteral("pw")))})}};
        QObject page;
        std::optional<QString> answer;
        MergePasswordService::mergeInBackground(&page, sender.document(data),
                                                [&answer](const QString& result) { answer = result; });
        // Another writer stores a vault after the merge was started but before its preparation is
        // handed back.
        const QString meanwhile = text({{"B", Json::array({entry(QStringLiteral("y"), QString(), kNow)})}});
        platform.keyValueStore().setString(kVaultKey, meanwhile);

        // Spins the event loop until the callback has answered.
        QTRY_VERIFY(answer);
        QCOMPARE(*answer, MergePasswordService::kSaveFailed);
        QCOMPARE(storedVault(platform), meanwhile);
    }

    void titleDecisionsAreLoggedOnlyWhenTheirCategoryIsOn_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("logged");
        QTest::newRow("off by default") << QString() << false;
        QTest::newRow("switched on") << QStringLiteral("quillbox.merge.debug=true") << true;
    }

    void titleDecisionsAreLoggedOnlyWhenTheirCategoryIsOn()
    {
        QFETCH(QString, rules);
        // Static, because the message handler has to be a function pointer and so its lambda
        // cannot capture; it is cleared for each row.
        static QStringList decisions;
        decisions.clear();
        PlatformFixture platform;
        const SenderDevice sender(platform);
        platform.keyValueStore().setString(
            kVaultKey, text({{"A", Json::array({entry(QStringLiteral("x"),
                                                      EncryptionService::encryptPassword(QStringLiteral("old")),
                                                      QStringLiteral("2024"))})}}));
        const Json data = {{"A", Json::array({entry(QStringLiteral("x"), sender.encrypt(QStringLiteral("new")),
                                                    QStringLiteral("2030"))})}};

        // Applied before the merge and reset to the defaults afterwards, along with the previous
        // handler, so later tests log as usual.
        QLoggingCategory::setFilterRules(rules);
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                // Collects only debug messages of the merge category that describe title
                // decisions.
                if (type == QtDebugMsg && qstrcmp(context.category, "quillbox.merge") == 0 &&
                    message.startsWith(QLatin1String("mergeCategories")))
                    decisions.append(message);
            });
        const QString result = MergePasswordService::mergeImportedPasswords(sender.document(data));
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(result, MergePasswordService::kSuccess);
        QTEST(!decisions.isEmpty(), "logged");
    }

    // Three merges cover a replaced password, a password that does not open, one that is not
    // sealed at all, and a missing app secret. No collected message may contain a title or
    // password fragment, the app secret or the fingerprint.
    void logLinesNeverHoldTitlesOrSecrets()
    {
        static QStringList messages;
        messages.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quillbox.merge.debug=true"));
        // Resets the filter rules even when a check ends the test early.
        const auto resetRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        PlatformFixture platform;
        const SenderDevice sender(platform);
        platform.keyValueStore().setString(
            kVaultKey, text({{"A", Json::array({entry(QStringLiteral("title-one"),
                                                      EncryptionService::encryptPassword(QStringLiteral("pw-1")),
                                                      QStringLiteral("2024")),
                                                entry(QStringLiteral("title-two"),
                                                      EncryptionService::encryptPassword(QStringLiteral("pw-2")),
                                                      QStringLiteral("2024"))})}}));
        const Json data = {
            {"A", Json::array({entry(QStringLiteral("title-one"), sender.encrypt(QStringLiteral("pw-1"))),
                               entry(QStringLiteral("title-two"), sender.encrypt(QStringLiteral("pw-9")),
                                     QStringLiteral("2030")),
                               entry(QStringLiteral("title-two"), QStringLiteral("bm9wZQ=="))})}};

        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { messages.append(message); });
        MergePasswordService::mergeImportedPasswords(sender.document(data));
        MergePasswordService::mergeImportedPasswords(
            sender.document({{"A", Json::array({entry(QStringLiteral("title-one"), QStringLiteral("x"))})}}));
        // Clearing the secret makes the next merge hit the path where the app secret is not
        // configured.
        configureAppSecret(QString());
        // Cleared here, so afterNoSecret and the checks that follow hold only the messages of the
        // last merge.
        messages.clear();
        MergePasswordService::mergeImportedPasswords(sender.document(data));
        const QStringList afterNoSecret = messages;
        qInstallMessageHandler(previous);

        QVERIFY(afterNoSecret.join(u'\n').contains(QStringLiteral("app secret is not configured")));
        for (const QString& message : std::as_const(messages)) {
            for (const QString& secret :
                 {QStringLiteral("title-"), QStringLiteral("pw-"), kAppSecret, sender.fingerprint()})
                QVERIFY2(!message.contains(secret), qPrintable(message));
        }
    }

    // The payload's data must be the stored vault verbatim, with member order and the non-ASCII
    // title kept. With no accounts stored there is no totp member, and the fingerprint opens with
    // the app secret to this device's key.
    void syncPayloadCarriesTheVaultAsStored()
    {
        PlatformFixture platform;
        const QString vault = QStringLiteral(u"{\"B\":[{\"title\":\"é\",\"n\":1}],\"A\":[]}");
        platform.keyValueStore().setString(kVaultKey, vault);

        const std::optional<QString> payload = MergePasswordService::createSyncPayload();
        QVERIFY(payload);
        const Json parsed = Json::parse(payload->toStdString());
        QCOMPARE(QString::fromStdString(parsed["data"].dump(-1, ' ', false)), vault);
        QVERIFY(!parsed.contains("totp"));
        QCOMPARE(EncryptionService::decryptWithKey(
                     QString::fromStdString(parsed["app"]["fingerprint"].get<std::string>()), kAppSecret.toUtf8())
                     .view()
                     .toByteArray(),
                 EncryptionService::getKeyString().view().toByteArray());
        // The exact prefix and suffix pin the payload's layout: the app with its fingerprint
        // first, then data as stored.
        QVERIFY(payload->startsWith(QStringLiteral("{\"app\":{\"fingerprint\":\"")));
        QVERIFY(payload->endsWith(QStringLiteral(u",\"data\":{\"B\":[{\"title\":\"é\",\"n\":1}],\"A\":[]}}")));
    }

    // With no stored vault, building a payload creates the vault key and sends an empty data
    // object. Once an account exists, it is appended as a totp array holding the account's map.
    void syncPayloadWithoutAStoredVaultOrWithAccounts()
    {
        PlatformFixture platform;
        QVERIFY(!platform.secureStore().read(QStringLiteral("vault_aes_key")));
        std::optional<QString> payload = MergePasswordService::createSyncPayload();
        QVERIFY(payload);
        QVERIFY2(platform.secureStore().read(QStringLiteral("vault_aes_key")),
                 "the vault key is created for the payload");
        QVERIFY(payload->endsWith(QStringLiteral("\"},\"data\":{}}")));

        TotpAccountDraft draft;
        draft.secret = QStringLiteral("JBFHX9CSUMMI2IFV");
        const TotpItem added = TotpStore::addFromDraft(draft);
        payload = MergePasswordService::createSyncPayload();
        QVERIFY(
            payload->endsWith(QStringLiteral("\"data\":{},\"totp\":[") + text(added.toMap()) + QStringLiteral("]}")));
    }

    // Rows where createSyncPayload returns nothing: no app secret, or a stored vault that is not a
    // JSON object.
    void noSyncPayload_data()
    {
        QTest::addColumn<bool>("appSecretConfigured");
        QTest::addColumn<QString>("vault");
        QTest::newRow("app secret not configured") << false << QStringLiteral("{}");
        QTest::newRow("vault not an object") << true << QStringLiteral("[]");
        QTest::newRow("vault not JSON") << true << QStringLiteral("{");
    }

    void noSyncPayload()
    {
        QFETCH(bool, appSecretConfigured);
        QFETCH(QString, vault);
        PlatformFixture platform;
        configureAppSecret(appSecretConfigured ? kAppSecret : QString());
        platform.keyValueStore().setString(kVaultKey, vault);
        QVERIFY(!MergePasswordService::createSyncPayload());
    }

    // The payload is built under key 's', both documents are removed, and the device switches to
    // 'l'. The merge then has to reopen the password and the account secret through the
    // fingerprint and seal them under 'l'.
    void aSyncPayloadMergesOnTheOtherDevice()
    {
        PlatformFixture platform;
        platform.useVaultKey('s');
        platform.keyValueStore().setString(
            kVaultKey,
            text(
                {{"A", Json::array({entry(QStringLiteral("x"), EncryptionService::encryptPassword(QStringLiteral("pw")),
                                          QStringLiteral("2024"))})}}));
        TotpAccountDraft draft;
        draft.secret = QStringLiteral("JBFHX9CSUMMI2IFV");
        const TotpItem added = TotpStore::addFromDraft(draft);
        const std::optional<QString> payload = MergePasswordService::createSyncPayload();
        platform.keyValueStore().remove(kVaultKey);
        platform.keyValueStore().remove(kAccountsKey);
        platform.useVaultKey('l');

        QCOMPARE(MergePasswordService::mergeImportedPasswords(*payload), QStringLiteral("success"));

        QCOMPARE(decrypted(VaultDocument::load().categories().at(0).entries.at(0).password()), QStringLiteral("pw"));
        QCOMPARE(decrypted(TotpStore::findById(added.id)->encryptedSecret), QStringLiteral("JBFHX9CSUMMI2IFV"));
    }

    // "{}" is usable; a null string and a missing payload are not.
    void isUsableSyncPayload()
    {
        QVERIFY(MergePasswordService::isUsableSyncPayload(QStringLiteral("{}")));
        QVERIFY(!MergePasswordService::isUsableSyncPayload(QString()));
        QVERIFY(!MergePasswordService::isUsableSyncPayload(std::nullopt));
    }

    // Two entries: the first is titled "mail" and the second has no title member. Titles compare
    // exactly, and a missing title counts as the empty one.
    void hasDuplicateTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qsizetype>("excludeIndex");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("another entry has it") << QStringLiteral("mail") << qsizetype(-1) << true;
        QTest::newRow("only the excluded entry has it") << QStringLiteral("mail") << qsizetype(0) << false;
        QTest::newRow("letter case counts") << QStringLiteral("Mail") << qsizetype(-1) << false;
        QTest::newRow("spaces count") << QStringLiteral("mail ") << qsizetype(-1) << false;
        // A null title matches the second entry, whose missing title counts as empty.
        QTest::newRow("a missing title is empty") << QString() << qsizetype(-1) << true;
        // Excluding index 1 removes the only entry whose title counts as empty.
        QTest::newRow("a missing title excluded") << QString() << qsizetype(1) << false;
    }

    void hasDuplicateTitle()
    {
        QFETCH(QString, title);
        QFETCH(qsizetype, excludeIndex);
        QFETCH(bool, duplicate);
        const QList<VaultEntry> entries{vaultEntry({{QStringLiteral("title"), QStringLiteral("mail")}}),
                                        vaultEntry({{QStringLiteral("password"), QString()}})};
        // A negative row value means no entry is excluded.
        const std::optional<qsizetype> exclude = excludeIndex < 0 ? std::nullopt : std::optional(excludeIndex);
        QCOMPARE(MergePasswordService::hasDuplicateTitle(entries, title, exclude), duplicate);
    }
};

} // namespace test_merge_password_service

// Runs the tests without a GUI application. The moc include after it is needed because Q_OBJECT is
// declared in this source file.
QUILLBOX_TEST_GUILESS_MAIN(test_merge_password_service::TestMergePasswordService)
#include "test_merge_password_service.moc"
