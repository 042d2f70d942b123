/*
 * Tests the TOTP account store against a PlatformFixture whose key-value store holds two text
 * documents: the accounts list under "vault_totp" and the vault categories under
 * "vault_categories". Each test seeds those keys as raw text, calls a TotpStore method, then
 * checks the stored text, the fixture's write count and what loadAll or findById return. An
 * account's link to a vault entry is recorded in both documents, so many tests compare both keys
 * after a call. The fixture's clock, vault key and failing reads or writes pin timestamps,
 * encryption results and error paths. Helpers in the anonymous namespace build items and drafts
 * and read stored text back.
 */
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/storage/unreadable_document_error.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_service.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QRegularExpression>
#include <QtTest>
#include <functional>

namespace test_totp_store {

namespace {

using Json = nlohmann::ordered_json;

// Store key of the accounts document; tests write arbitrary text under it to reproduce any stored
// state, readable or not.
const QString kAccountsKey = QStringLiteral("vault_totp");
const QString kVaultKey = QStringLiteral("vault_categories");
// Timestamps the store stamps, or fills in when one is missing, are expected to equal kNow, so it
// matches the fixture clock's time; kEarlier is before kLater, and both are before kNow.
const QString kNow = QStringLiteral("2026-03-01T12:00:00.000");
const QString kEarlier = QStringLiteral("2025-01-01T00:00:00.000");
const QString kLater = QStringLiteral("2025-06-01T00:00:00.000");

// Builds an item whose other fields derive from the id: id "a" gives label "a-label" and secret
// "sealed-a". That secret is not real ciphertext, so such items suit only tests that never open
// it.
TotpItem account(const QString& id, const QString& updatedTime, const QString& category = {}, const QString& title = {})
{
    TotpItem item;
    item.id = id;
    item.label = id + QStringLiteral("-label");
    item.encryptedSecret = QStringLiteral("sealed-") + id;
    item.updatedTime = updatedTime;
    // An empty category leaves the item unlinked instead of linking it to an empty category.
    if (!category.isEmpty())
        item.setLink(category, title);
    return item;
}

void storeAccounts(PlatformFixture& platform, const QList<TotpItem>& items)
{
    // Seeds the text through TotpDocument::toText, so it has the form the store itself writes and
    // before/after texts can be compared verbatim.
    platform.keyValueStore().setString(kAccountsKey, TotpDocument::toText(items));
}

QString storedAccounts(PlatformFixture& platform)
{
    // A missing key reads as "<absent>", which differs from any stored text, the empty text
    // included.
    return platform.keyValueStore().string(kAccountsKey).value_or(QStringLiteral("<absent>"));
}

QString storedVault(PlatformFixture& platform)
{
    return platform.keyValueStore().string(kVaultKey).value_or(QStringLiteral("<absent>"));
}

QString decrypted(const QString& encrypted)
{
    // Opens a sealed secret with the fixture's current vault key, so tests can check what the
    // store sealed.
    const SecretBuffer plain = EncryptionService::decryptPassword(encrypted);
    return SecureBytes::toUtf8(plain.view());
}

// Fields not passed stay at the draft's defaults; algorithm, digits, period and isHotp are set by
// callers where a test needs them.
TotpAccountDraft draft(const QString& secret, const QString& issuer = {}, const QString& label = {})
{
    TotpAccountDraft parsed;
    parsed.secret = secret;
    parsed.issuer = issuer;
    parsed.label = label;
    return parsed;
}

// A vault whose "Work" entries are linked as the tests below need; "Mail" has an entry with inline
// fields of an older version.
const QString kLinkedVault =
    QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a","totpSecret":"S","totpPeriod":"30"},)"
                   R"({"title":"wiki","password":""},{"title":"git","password":"","totpId":"second"}],)"
                   R"("Empty":[],"Mail":[{"title":"inbox","totpDigits":"6","description":"d"}]})");

} // namespace

// Each private slot is one test; a slot ending in _data supplies rows to the slot of the same
// name, which reads them with QFETCH.
class TestTotpStore : public QObject
{
    Q_OBJECT

private slots:
    // --- the account record -------------------------------------------------------------------

    void itemReadsLeniently()
    {
        // The fixture is needed even for parsing: the missing updatedTime is expected to come out
        // as kNow.
        PlatformFixture platform;
        // Lenient reading: numeric digits 8 are kept, a non-numeric period "soon" falls back to
        // 30, a missing algorithm becomes SHA1, and an empty linkedCategory reads as absent.
        const TotpItem item = TotpItem::fromMap(Json::parse(
            R"({"id":"x","encryptedSecret":"e","digits":8,"period":"soon","linkedCategory":"","linkedTitle":"t"})"));
        QCOMPARE(item.digits, 8);
        QCOMPARE(item.period, 30);
        QCOMPARE(item.algorithm, QStringLiteral("SHA1"));
        QVERIFY(!item.linkedCategory.has_value());
        // linkedTitle "t" is kept even though the category is absent, but a title alone does not
        // make the item linked.
        QCOMPARE(item.linkedTitle, std::optional<QString>(QStringLiteral("t")));
        QVERIFY(!item.isLinked());
        QCOMPARE(item.updatedTime, kNow);
        // Algorithm names are normalised ("sha-256" becomes "SHA256"), and a numeric id 42 is read
        // as the text "42".
        QCOMPARE(TotpItem::fromMap(Json::parse(R"({"algorithm":"sha-256"})")).algorithm, QStringLiteral("SHA256"));
        QCOMPARE(TotpItem::fromMap(Json::parse(R"({"id":42})")).id, QStringLiteral("42"));
    }

    void itemWritesEveryMemberAsTextInOrder()
    {
        TotpItem item = account(QStringLiteral("id"), kEarlier);
        item.issuer = QStringLiteral(u"Ünï");
        item.digits = 8;
        // toMap writes the members in a fixed order, with digits and period as strings ("8",
        // "30"). Dumping with ensure_ascii false keeps the non-ASCII issuer unescaped, so the
        // comparison checks that the text passes through unchanged.
        QCOMPARE(QString::fromStdString(item.toMap().dump(-1, ' ', false)),
                 QStringLiteral(
                     u"{\"id\":\"id\",\"label\":\"id-label\",\"issuer\":\"Ünï\",\"encryptedSecret\":\"sealed-id\","
                     u"\"algorithm\":\"SHA1\",\"digits\":\"8\",\"period\":\"30\","
                     u"\"updatedTime\":\"2025-01-01T00:00:00.000\"}"));
        // Once linked, linkedCategory and linkedTitle appear between period and updatedTime;
        // unlinked items omit both keys.
        item.setLink(QStringLiteral("Work"), QStringLiteral("git"));
        QVERIFY(item.isLinked());
        QVERIFY(QString::fromStdString(item.toMap().dump())
                    .contains(
                        QStringLiteral(R"("period":"30","linkedCategory":"Work","linkedTitle":"git","updatedTime")")));
    }

    void displayName_data()
    {
        // Rows cover every mix of issuer and label: both give "issuer (label)", one alone is used
        // as is, and neither gives "TOTP".
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QStringLiteral("ACME") << QStringLiteral("alice") << QStringLiteral("ACME (alice)");
        QTest::newRow("issuer") << QStringLiteral("ACME") << QString() << QStringLiteral("ACME");
        QTest::newRow("label") << QString() << QStringLiteral("alice") << QStringLiteral("alice");
        QTest::newRow("neither") << QString() << QString() << QStringLiteral("TOTP");
    }

    void displayName()
    {
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        TotpItem item;
        item.issuer = issuer;
        item.label = label;
        QCOMPARE(item.displayName(), expected);
    }

    // --- the accounts document ------------------------------------------------------------------

    void loadAllListsUsableAccountsNewestFirst()
    {
        PlatformFixture platform;
        // Five array elements, of which only "old" and "new" have an id and a non-empty
        // encryptedSecret; the bare string, the object without an id and the empty secret are
        // dropped.
        platform.keyValueStore().setString(
            kAccountsKey,
            QStringLiteral(R"([{"id":"old","encryptedSecret":"e","updatedTime":"2024-01-01T00:00:00.000"},)"
                           R"("text",{"encryptedSecret":"e"},{"id":"nosecret","encryptedSecret":""},)"
                           R"({"id":"new","encryptedSecret":"e","updatedTime":"2025-01-01T00:00:00.000"}])"));
        const QList<TotpItem> items = TotpStore::loadAll();
        QCOMPARE(items.size(), 2);
        // Listed by updatedTime, newest first: "new" (2025) comes before "old" (2024), even though
        // "old" is stored first.
        QCOMPARE(items.at(0).id, QStringLiteral("new"));
        QCOMPARE(items.at(1).id, QStringLiteral("old"));
    }

    void loadAllGivesNothingForUnusableStores_data()
    {
        // Rows where loadAll yields nothing: empty text, unparseable text, a top-level object
        // instead of an array, and a readable array whose store reads fail.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failingReads");
        QTest::newRow("empty text") << QString() << false;
        QTest::newRow("not JSON") << QStringLiteral("[{") << false;
        QTest::newRow("object") << QStringLiteral(R"({"id":"a","encryptedSecret":"e"})") << false;
        QTest::newRow("store fails") << QStringLiteral(R"([{"id":"a","encryptedSecret":"e"}])") << true;
    }

    void loadAllGivesNothingForUnusableStores()
    {
        QFETCH(QString, text);
        QFETCH(bool, failingReads);
        PlatformFixture platform;
        platform.keyValueStore().setString(kAccountsKey, text);
        platform.keyValueStore().setFailingReads(failingReads);
        QVERIFY(TotpStore::loadAll().isEmpty());
        // findById relies on the same load, so it finds nothing in these states either.
        QVERIFY(!TotpStore::findById(QStringLiteral("a")));
    }

    void addFromDraftStoresANewAccountFirst()
    {
        PlatformFixture platform;
        storeAccounts(platform, {account(QStringLiteral("older"), kLater)});
        TotpAccountDraft parsed =
            draft(QStringLiteral("JBFHX9CSUMMI2IFV"), QStringLiteral("ACME"), QStringLiteral("bob"));
        // Draft values other than the defaults, to show that addFromDraft copies algorithm, digits
        // and period into the new account.
        parsed.algorithm = QStringLiteral("SHA512");
        parsed.digits = 8;
        parsed.period = 60;

        const TotpItem added = TotpStore::addFromDraft(parsed);

        // The id must be a lower-case version 4 UUID: "4" opens the third group, and 8, 9, a or b
        // opens the fourth.
        QVERIFY(
            QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                .match(added.id)
                .hasMatch());
        // The secret is sealed with the fixture's vault key, not stored as given; opening it gives
        // the draft's secret back.
        QCOMPARE(decrypted(added.encryptedSecret), QStringLiteral("JBFHX9CSUMMI2IFV"));
        QCOMPARE(added.updatedTime, kNow);
        QVERIFY(!added.isLinked());
        QCOMPARE(added.algorithm, QStringLiteral("SHA512"));
        QCOMPARE(added.digits, 8);
        QCOMPARE(added.period, 60);
        const QList<TotpItem> document = TotpDocument::load().items();
        QCOMPARE(document.size(), 2);
        // The new account goes first in the stored document, ahead of "older", even though loadAll
        // sorts by time anyway.
        QCOMPARE(document.at(0), added);
        QCOMPARE(TotpStore::findById(added.id), std::optional<TotpItem>(added));
        // An empty id matches no account, including the one just added.
        QVERIFY(!TotpStore::findById(QString()));
    }

    void addFromDraftsSkipsDuplicates_data()
    {
        QTest::addColumn<QList<TotpAccountDraft>>("drafts");
        QTest::addColumn<QStringList>("addedLabels");
        const QString secretA = QStringLiteral("JBFHX9CSUMMI2IFV");
        const QString secretB = QStringLiteral("GEZDGNBVGY3TQOJQ");
        const QString secretC = QStringLiteral("MFRGGZDFMZTWQ2LK");
        // A counter-based draft with a secret and names not used elsewhere, so only isHotp can
        // cause it to be skipped.
        TotpAccountDraft hotp = draft(secretC, QStringLiteral("H"), QStringLiteral("h"));
        hotp.isHotp = true;
        // Every row runs against one stored account (secret A, "ACME", "alice"). addedLabels lists
        // the labels of the accounts actually added, in order.
        QTest::newRow("stored secret") << QList{draft(secretA, {}, QStringLiteral("x"))} << QStringList();
        // Secrets are compared regardless of case, so the lower-case form of secret A counts as a
        // duplicate.
        QTest::newRow("stored secret in lower case")
            << QList{draft(secretA.toLower(), {}, QStringLiteral("x"))} << QStringList();
        // Issuer and label are compared with surrounding spaces trimmed and case ignored, so "
        // acme "/"ALICE " matches "ACME"/"alice".
        QTest::newRow("stored issuer and label, case and spaces aside")
            << QList{draft(secretB, QStringLiteral(" acme "), QStringLiteral("ALICE "))} << QStringList();
        // Drafts are also checked against those accepted earlier in the same call: the second use
        // of secret B is skipped and only "one" is added.
        QTest::newRow("twice in one import")
            << QList{draft(secretB, {}, QStringLiteral("one")), draft(secretB, {}, QStringLiteral("two"))}
            << QStringList{QStringLiteral("one")};
        // Issuer "X"/"x" with label "n"/"N" counts as the same name pair within one import, even
        // though the secrets differ.
        QTest::newRow("same names twice in one import")
            << QList{draft(secretB, QStringLiteral("X"), QStringLiteral("n")),
                     draft(secretC, QStringLiteral("x"), QStringLiteral("N"))}
            << QStringList{QStringLiteral("n")};
        // Both drafts have issuer "ACME" and no label; because an empty label never forms a name,
        // both are added, so the expected labels are two empty strings.
        QTest::newRow("empty labels are never names")
            << QList{draft(secretB, QStringLiteral("ACME")), draft(secretC, QStringLiteral("ACME"))}
            << QStringList{QString(), QString()};
        QTest::newRow("counter-based") << QList{hotp} << QStringList();
    }

    void addFromDraftsSkipsDuplicates()
    {
        QFETCH(QList<TotpAccountDraft>, drafts);
        QFETCH(QStringList, addedLabels);
        PlatformFixture platform;
        // Seeded through addFromDraft, not storeAccounts, so the stored secret is really sealed
        // with the fixture key.
        TotpStore::addFromDraft(
            draft(QStringLiteral("JBFHX9CSUMMI2IFV"), QStringLiteral("ACME"), QStringLiteral("alice")));
        const QString before = storedAccounts(platform);
        // Write count taken after seeding, so any increase comes from addFromDrafts alone.
        const int writesBefore = platform.keyValueStore().writeCount();

        const QList<TotpItem> added = TotpStore::addFromDrafts(drafts);

        QStringList labels;
        for (const TotpItem& item : added)
            labels.append(item.label);
        QCOMPARE(labels, addedLabels);
        if (added.isEmpty()) {
            // When every draft is skipped, the store is not written at all, not even rewritten
            // with the same text.
            QCOMPARE(platform.keyValueStore().writeCount(), writesBefore);
            QCOMPARE(storedAccounts(platform), before);
        } else {
            QCOMPARE(TotpStore::loadAll().size(), 1 + added.size());
            // The added secret opens to the draft's secret in upper case, so secrets are stored
            // upper-cased.
            QCOMPARE(decrypted(added.first().encryptedSecret), drafts.first().secret.toUpper());
        }
    }

    void updateReplacesTheAccountWithTheSameId()
    {
        PlatformFixture platform;
        storeAccounts(platform, {account(QStringLiteral("a"), kEarlier), account(QStringLiteral("b"), kLater)});
        TotpItem changed = account(QStringLiteral("a"), kEarlier);
        changed.label = QStringLiteral("renamed");

        // Replaces the stored account whose id matches; the other account stays and the count
        // remains 2.
        TotpStore::update(changed);

        const std::optional<TotpItem> stored = TotpStore::findById(QStringLiteral("a"));
        QCOMPARE(stored->label, QStringLiteral("renamed"));
        // The store stamps updatedTime with the current time, replacing the kEarlier the caller
        // passed in.
        QCOMPARE(stored->updatedTime, kNow);
        QCOMPARE(TotpStore::loadAll().size(), 2);

        const int writes = platform.keyValueStore().writeCount();
        TotpStore::update(account(QStringLiteral("unknown"), kEarlier));
        // An id with no stored account causes no write at all.
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
    }

    void removeDropsTheAccountAndItsEntryLink()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        storeAccounts(platform, {account(QStringLiteral("a"), kEarlier, QStringLiteral("Work"), QStringLiteral("git")),
                                 account(QStringLiteral("b"), kLater)});

        TotpStore::remove(QStringLiteral("a"));

        QCOMPARE(TotpStore::loadAll().size(), 1);
        // Removing "a" also clears its vault entry Work/git: totpId and the inline totpSecret and
        // totpPeriod go, while "second" and Mail's totpDigits, which belong to no removed account,
        // stay. Key order is otherwise kept.
        QCOMPARE(storedVault(platform),
                 QStringLiteral(R"({"Work":[{"title":"git","password":""},)"
                                R"({"title":"wiki","password":""},{"title":"git","password":"","totpId":"second"}],)"
                                R"("Empty":[],"Mail":[{"title":"inbox","totpDigits":"6","description":"d"}]})"));
    }

    void removeOfAnUnknownIdRewritesTheDocumentUnchanged()
    {
        PlatformFixture platform;
        storeAccounts(platform, {account(QStringLiteral("b"), kLater), account(QStringLiteral("a"), kEarlier)});
        const QString before = storedAccounts(platform);
        const int writes = platform.keyValueStore().writeCount();
        TotpStore::remove(QStringLiteral("unknown"));
        // Unlike update, remove writes once even when no id matches, and the text it writes is
        // identical.
        QCOMPARE(platform.keyValueStore().writeCount(), writes + 1);
        QCOMPARE(storedAccounts(platform), before);
    }

    void writersNeverReplaceAnUnreadableAccountsDocument_data()
    {
        // Each row's number is an index into the writers array in the test below.
        QTest::addColumn<int>("writer");
        QTest::newRow("saveAll") << 0;
        QTest::newRow("addFromDraft") << 1;
        QTest::newRow("addFromDrafts") << 2;
        QTest::newRow("update") << 3;
        QTest::newRow("remove") << 4;
        QTest::newRow("linkToVault") << 5;
        QTest::newRow("unlink") << 6;
        QTest::newRow("updateVaultLinkTarget") << 7;
        QTest::newRow("mergeItems") << 8;
    }

    void writersNeverReplaceAnUnreadableAccountsDocument()
    {
        QFETCH(int, writer);
        // One call per writer, each against an account "a" or the Work entries, so each would
        // change something if the document were readable.
        const std::function<void()> writers[] = {
            [] { TotpStore::saveAll({account(QStringLiteral("a"), kNow)}); },
            [] { TotpStore::addFromDraft(draft(QStringLiteral("JBFHX9CSUMMI2IFV"))); },
            [] { TotpStore::addFromDrafts({draft(QStringLiteral("JBFHX9CSUMMI2IFV"))}); },
            [] { TotpStore::update(account(QStringLiteral("a"), kNow)); },
            [] { TotpStore::remove(QStringLiteral("a")); },
            [] { TotpStore::linkToVault(QStringLiteral("Work"), QStringLiteral("wiki"), QStringLiteral("a")); },
            [] { TotpStore::unlink(QStringLiteral("a")); },
            [] {
                TotpStore::updateVaultLinkTarget({QStringLiteral("Work"), QStringLiteral("git")},
                                                 {QStringLiteral("Work"), QStringLiteral("wiki")});
            },
            [] { TotpStore::mergeItems({account(QStringLiteral("a"), kNow)}); },
        };
        PlatformFixture platform;
        // The array lacks its closing bracket, so the accounts document cannot be parsed.
        const QString unreadable = QStringLiteral(R"([{"id":"a","encryptedSecret":"e"})");
        platform.keyValueStore().setString(kAccountsKey, unreadable);
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        const int writes = platform.keyValueStore().writeCount();

        // Each writer must throw UnreadableDocumentError instead of treating the unreadable
        // document as empty and writing over it.
        QVERIFY_THROWS_EXCEPTION(UnreadableDocumentError, writers[writer]());

        // No write happened to either key: the accounts text is still the broken text and the
        // vault is unchanged, even for writers that touch the vault.
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
        QCOMPARE(storedAccounts(platform), unreadable);
        QCOMPARE(storedVault(platform), kLinkedVault);
        // Readers still see no accounts; only writers throw.
        QVERIFY(TotpStore::loadAll().isEmpty());
    }

    void currentCodes()
    {
        PlatformFixture platform;
        const TotpItem added = TotpStore::addFromDraft(draft(QStringLiteral("JBFHX9CSUMMI2IFV")));
        // A draft with only a secret is expected to produce a code with SHA1, 6 digits and a
        // 30-second period.
        const QString expected = TotpService::generateCode(QStringLiteral("JBFHX9CSUMMI2IFV"), u"SHA1", 6, 30);

        QCOMPARE(TotpStore::currentCodeForItem(added), expected);
        // currentCodeFromVaultFields looks up the account by the entry's totpId; an entry without
        // one, or with an id of no stored account ("gone"), gives no code.
        QCOMPARE(TotpStore::currentCodeFromVaultFields(VaultEntry{{QStringLiteral("totpId"), added.id}}.totpId()),
                 std::optional<QString>(expected));
        QVERIFY(!TotpStore::currentCodeFromVaultFields(
            VaultEntry{{QStringLiteral("title"), QStringLiteral("x")}}.totpId()));
        QVERIFY(!TotpStore::currentCodeFromVaultFields(
            VaultEntry{{QStringLiteral("totpId"), QStringLiteral("gone")}}.totpId()));

        // Switching the vault key makes the stored secret impossible to open; currentCodeForItem
        // then throws EncryptionError instead of returning an empty code.
        platform.useVaultKey('z');
        QVERIFY_THROWS_EXCEPTION(EncryptionError, TotpStore::currentCodeForItem(added));
    }

    // --- links ----------------------------------------------------------------------------------

    void linkingTakesTheEntryFromAnotherAccount()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        storeAccounts(platform, {account(QStringLiteral("b"), kEarlier, QStringLiteral("Work"), QStringLiteral("wiki")),
                                 account(QStringLiteral("new"), kEarlier)});

        // Work/wiki is already claimed by "b"; linking it to "new" takes it away from "b".
        TotpStore::linkToVault(QStringLiteral("Work"), QStringLiteral("wiki"), QStringLiteral("new"));

        const std::optional<TotpItem> b = TotpStore::findById(QStringLiteral("b"));
        // "b" loses both link fields, but its updatedTime stays kEarlier: only the account being
        // linked is restamped.
        QVERIFY(!b->linkedCategory && !b->linkedTitle);
        QCOMPARE(b->updatedTime, kEarlier);
        const std::optional<TotpItem> linked =
            TotpStore::findByVaultLink(QStringLiteral("Work"), QStringLiteral("wiki"));
        QCOMPARE(linked->id, QStringLiteral("new"));
        QCOMPARE(linked->updatedTime, kNow);
        // Index 1 of Work is the "wiki" entry, which now names "new" as its totpId.
        QCOMPARE(VaultDocument::load().category(u"Work")->entries.at(1).totpId(), QStringLiteral("new"));
    }

    void linkingElsewhereClearsTheEarlierEntry()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        storeAccounts(platform,
                      {account(QStringLiteral("a"), kEarlier, QStringLiteral("Work"), QStringLiteral("git"))});

        TotpStore::linkToVault(QStringLiteral("Mail"), QStringLiteral("inbox"), QStringLiteral("a"));

        // The old entry Work/git loses its totpId and inline fields, and Mail/inbox loses its
        // inline totpDigits and gets totpId "a" appended after its other keys.
        QCOMPARE(storedVault(platform),
                 QStringLiteral(R"({"Work":[{"title":"git","password":""},)"
                                R"({"title":"wiki","password":""},{"title":"git","password":"","totpId":"second"}],)"
                                R"("Empty":[],"Mail":[{"title":"inbox","description":"d","totpId":"a"}]})"));
    }

    void linkingToAMissingEntryRecordsTheLinkOnly_data()
    {
        QTest::addColumn<QString>("vault");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        // Rows where the vault has no entry to write into: an unknown title, an unknown category,
        // or a vault that cannot be read because a title is a number.
        QTest::newRow("missing title") << kLinkedVault << QStringLiteral("Work") << QStringLiteral("nope");
        QTest::newRow("missing category") << kLinkedVault << QStringLiteral("Nope") << QStringLiteral("git");
        QTest::newRow("unreadable vault")
            << QStringLiteral(R"({"Work":[{"title":1}]})") << QStringLiteral("Work") << QStringLiteral("git");
    }

    void linkingToAMissingEntryRecordsTheLinkOnly()
    {
        QFETCH(QString, vault);
        QFETCH(QString, category);
        QFETCH(QString, title);
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, vault);
        storeAccounts(platform, {account(QStringLiteral("n"), kEarlier)});

        TotpStore::linkToVault(category, title, QStringLiteral("n"));

        // The account still records the requested link, but the vault text stays exactly as
        // seeded.
        QVERIFY(TotpStore::findById(QStringLiteral("n"))->isLinkedTo(category, title));
        QCOMPARE(storedVault(platform), vault);
    }

    void linkingAnUnknownIdDoesNothing()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        storeAccounts(platform,
                      {account(QStringLiteral("b"), kEarlier, QStringLiteral("Work"), QStringLiteral("wiki"))});
        const int writes = platform.keyValueStore().writeCount();
        TotpStore::linkToVault(QStringLiteral("Work"), QStringLiteral("wiki"), QStringLiteral("unknown"));
        TotpStore::unlink(QStringLiteral("unknown"));
        // Neither linking nor unlinking an unknown id writes anything, even though Work/wiki is
        // claimed by "b".
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
    }

    void unlinkClearsBothSides()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        storeAccounts(platform,
                      {account(QStringLiteral("a"), kEarlier, QStringLiteral("Work"), QStringLiteral("git"))});

        // Unlink clears the account's link and restamps it, and strips totpId and totpSecret from
        // the Work/git entry.
        TotpStore::unlink(QStringLiteral("a"));
        QVERIFY(!TotpStore::findById(QStringLiteral("a"))->isLinked());
        QCOMPARE(TotpStore::findById(QStringLiteral("a"))->updatedTime, kNow);
        const QString vaultAfterFirst = storedVault(platform);
        QVERIFY(!VaultDocument::load().category(u"Work")->entries.at(0).contains(u"totpId"));
        QVERIFY(!VaultDocument::load().category(u"Work")->entries.at(0).contains(u"totpSecret"));

        // The clock advances in milliseconds: 1000 turns 12:00:00.000 into 12:00:01.000.
        platform.clock().advance(1000);
        TotpStore::unlink(QStringLiteral("a"));
        // Unlinking an already unlinked account still restamps it, but leaves the vault text as it
        // was after the first unlink.
        QCOMPARE(TotpStore::findById(QStringLiteral("a"))->updatedTime, QStringLiteral("2026-03-01T12:00:01.000"));
        QCOMPARE(storedVault(platform), vaultAfterFirst);
    }

    // Two accounts that claim one entry, as a merge of another device's accounts once left them:
    // the entry names one, and only that one's delete or unlink clears it.
    void anAccountLeavesTheLinkOfAnotherAccountInPlace_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("remove") << 0;
        QTest::newRow("unlink") << 1;
        QTest::newRow("link elsewhere") << 2;
    }

    void anAccountLeavesTheLinkOfAnotherAccountInPlace()
    {
        QFETCH(int, operation);
        const std::function<void()> operations[] = {
            [] { TotpStore::remove(QStringLiteral("b")); },
            [] { TotpStore::unlink(QStringLiteral("b")); },
            [] { TotpStore::linkToVault(QStringLiteral("Mail"), QStringLiteral("inbox"), QStringLiteral("b")); },
        };
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        // "b" is newer and stored first, yet the Work/git entry names "a"; each operation acts on
        // "b".
        storeAccounts(platform,
                      {account(QStringLiteral("b"), kLater, QStringLiteral("Work"), QStringLiteral("git")),
                       account(QStringLiteral("a"), kEarlier, QStringLiteral("Work"), QStringLiteral("git"))});

        operations[operation]();

        // After any of the operations, "a" keeps its link and the entry keeps totpId "a" and its
        // inline totpSecret.
        QVERIFY(TotpStore::findById(QStringLiteral("a"))->isLinkedTo(QStringLiteral("Work"), QStringLiteral("git")));
        const VaultDocument vault = VaultDocument::load();
        const VaultEntry& git = vault.category(u"Work")->entries.at(0);
        QCOMPARE(git.totpId(), QStringLiteral("a"));
        QVERIFY(git.contains(u"totpSecret"));
    }

    void updateVaultLinkTargetMovesEveryLinkOfTheEntry()
    {
        PlatformFixture platform;
        // The caller has already renamed "git" to "code" in the vault.
        platform.keyValueStore().setString(
            kVaultKey, QStringLiteral(R"({"Work":[{"title":"code","password":"","totpSecret":"S"}],"Home":[]})"));
        storeAccounts(platform,
                      {account(QStringLiteral("a"), kLater, QStringLiteral("Work"), QStringLiteral("git")),
                       account(QStringLiteral("b"), kEarlier, QStringLiteral("Work"), QStringLiteral("git")),
                       account(QStringLiteral("c"), kEarlier, QStringLiteral("Home"), QStringLiteral("git"))});

        // Moves every account linked to Work/git over to Work/code; "c" has the same title in
        // another category and is not moved.
        TotpStore::updateVaultLinkTarget({QStringLiteral("Work"), QStringLiteral("git")},
                                         {QStringLiteral("Work"), QStringLiteral("code")});

        QVERIFY(TotpStore::findById(QStringLiteral("a"))->isLinkedTo(QStringLiteral("Work"), QStringLiteral("code")));
        QVERIFY(TotpStore::findById(QStringLiteral("b"))->isLinkedTo(QStringLiteral("Work"), QStringLiteral("code")));
        // Moved accounts are restamped, including "b", which had kEarlier.
        QCOMPARE(TotpStore::findById(QStringLiteral("b"))->updatedTime, kNow);
        QVERIFY(TotpStore::findById(QStringLiteral("c"))->isLinkedTo(QStringLiteral("Home"), QStringLiteral("git")));
        // Each account writes its id in turn; the one written last stays.
        QCOMPARE(storedVault(platform),
                 QStringLiteral(R"({"Work":[{"title":"code","password":"","totpId":"b"}],"Home":[]})"));
    }

    void updateVaultLinkTargetWithoutAChangeWritesNothing()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        storeAccounts(platform,
                      {account(QStringLiteral("a"), kEarlier, QStringLiteral("Work"), QStringLiteral("git"))});
        const int writes = platform.keyValueStore().writeCount();
        // Old and new targets are the same, so there is nothing to move.
        TotpStore::updateVaultLinkTarget({QStringLiteral("Work"), QStringLiteral("git")},
                                         {QStringLiteral("Work"), QStringLiteral("git")});
        // No account is linked to Work/nobody, so there is nothing to move either.
        TotpStore::updateVaultLinkTarget({QStringLiteral("Work"), QStringLiteral("nobody")},
                                         {QStringLiteral("Work"), QStringLiteral("wiki")});
        // Neither call writes to either document.
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
    }

    void removeInvalidLinksDropsIdsOfMissingAccounts()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, kLinkedVault);
        // Only "second" exists, so the Work/git entry's totpId "a" names a missing account.
        storeAccounts(platform, {account(QStringLiteral("second"), kEarlier)});

        TotpStore::removeInvalidVaultTotpLinks();

        // The entry with "a" loses totpId and its inline totpSecret and totpPeriod. The "second"
        // entry is untouched, and the Mail entry keeps totpDigits because it has no totpId.
        QCOMPARE(storedVault(platform),
                 QStringLiteral(R"({"Work":[{"title":"git","password":""},)"
                                R"({"title":"wiki","password":""},{"title":"git","password":"","totpId":"second"}],)"
                                R"("Empty":[],"Mail":[{"title":"inbox","totpDigits":"6","description":"d"}]})"));
    }

    void removeInvalidLinksLeavesTheVaultAlone_data()
    {
        QTest::addColumn<QString>("vault");
        QTest::addColumn<QString>("accounts");
        // Both ids used in kLinkedVault exist as accounts.
        const QString allKnown =
            TotpDocument::toText({account(QStringLiteral("a"), kEarlier), account(QStringLiteral("second"), kEarlier)});
        // Rows where nothing is removed: every id is known, the vault is unreadable (an entry has
        // a numeric value), or the accounts text is not JSON.
        QTest::newRow("every id known") << kLinkedVault << allKnown;
        QTest::newRow("unreadable vault")
            << QStringLiteral(R"({"Work":[{"title":"x","totpId":"gone","n":1}]})") << allKnown;
        QTest::newRow("unreadable accounts") << kLinkedVault << QStringLiteral("not json");
    }

    void removeInvalidLinksLeavesTheVaultAlone()
    {
        QFETCH(QString, vault);
        QFETCH(QString, accounts);
        PlatformFixture platform;
        platform.keyValueStore().setString(kVaultKey, vault);
        platform.keyValueStore().setString(kAccountsKey, accounts);
        const int writes = platform.keyValueStore().writeCount();
        // No write, and the vault text stays exactly as seeded, even where a dangling id "gone" is
        // present.
        TotpStore::removeInvalidVaultTotpLinks();
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
        QCOMPARE(storedVault(platform), vault);
    }

    void applyLinksLeavesTheOldestClaimInTheEntry()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(
            kVaultKey, QStringLiteral(R"({"Work":[{"title":"wiki","totpPeriod":"30"}],"Empty":[]})"));
        // Two accounts claim Work/wiki, and a third claims a category "Gone" that does not exist
        // in the vault.
        storeAccounts(platform,
                      {account(QStringLiteral("newer"), kLater, QStringLiteral("Work"), QStringLiteral("wiki")),
                       account(QStringLiteral("older"), kEarlier, QStringLiteral("Work"), QStringLiteral("wiki")),
                       account(QStringLiteral("elsewhere"), kEarlier, QStringLiteral("Gone"), QStringLiteral("x"))});

        TotpStore::applyLinksToVaultEntries();
        // The entry gets the older claimant's id and loses its inline totpPeriod; the claim on
        // "Gone" adds nothing, and "Empty" stays empty.
        QCOMPARE(storedVault(platform), QStringLiteral(R"({"Work":[{"title":"wiki","totpId":"older"}],"Empty":[]})"));

        storeAccounts(platform,
                      {account(QStringLiteral("older"), kEarlier, QStringLiteral("Work"), QStringLiteral("wiki"))});
        const int writes = platform.keyValueStore().writeCount();
        // With a single claim already matching the entry, running again writes nothing.
        TotpStore::applyLinksToVaultEntries();
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
    }

    // A link spans both documents: when the store refuses the vault, the accounts stay as they
    // were too, and the caller hears of it.
    void aRefusedVaultWriteLeavesBothSidesAsTheyWere_data()
    {
        QTest::addColumn<int>("writer");
        QTest::newRow("linkToVault") << 0;
        QTest::newRow("unlink") << 1;
        QTest::newRow("remove") << 2;
        QTest::newRow("updateVaultLinkTarget") << 3;
        QTest::newRow("applyLinksToVaultEntries") << 4;
        QTest::newRow("removeInvalidVaultTotpLinks") << 5;
    }

    void aRefusedVaultWriteLeavesBothSidesAsTheyWere()
    {
        QFETCH(int, writer);
        const std::function<void()> writers[] = {
            [] { TotpStore::linkToVault(QStringLiteral("Mail"), QStringLiteral("inbox"), QStringLiteral("c")); },
            [] { TotpStore::unlink(QStringLiteral("a")); },
            [] { TotpStore::remove(QStringLiteral("a")); },
            [] {
                TotpStore::updateVaultLinkTarget({QStringLiteral("Work"), QStringLiteral("git")},
                                                 {QStringLiteral("Work"), QStringLiteral("code")});
            },
            [] { TotpStore::applyLinksToVaultEntries(); },
            [] { TotpStore::removeInvalidVaultTotpLinks(); },
        };
        PlatformFixture platform;
        // The vault has one entry linked to "a", one with a dangling id "gone" and an unlinked
        // Mail/inbox, so each writer below has a change to make.
        const QString vault = QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"},)"
                                             R"({"title":"code","password":"","totpId":"gone"}],)"
                                             R"("Mail":[{"title":"inbox","password":""}]})");
        platform.keyValueStore().setString(kVaultKey, vault);
        storeAccounts(platform,
                      {account(QStringLiteral("a"), kLater, QStringLiteral("Work"), QStringLiteral("git")),
                       account(QStringLiteral("b"), kEarlier, QStringLiteral("Mail"), QStringLiteral("inbox")),
                       account(QStringLiteral("c"), kEarlier)});
        const QString accounts = storedAccounts(platform);
        // Only vault writes fail; an unchanged accounts text therefore shows that the accounts
        // side was not left changed either.
        platform.keyValueStore().setFailingWrites(kVaultKey, true);

        // The vault write failure reaches the caller as PlatformError.
        QVERIFY_THROWS_EXCEPTION(PlatformError, writers[writer]());

        QCOMPARE(storedVault(platform), vault);
        QCOMPARE(storedAccounts(platform), accounts);
    }

    // --- accounts from another device -----------------------------------------------------------

    void mergeItems_data()
    {
        QTest::addColumn<QString>("storedTime");
        QTest::addColumn<QString>("incomingTime");
        QTest::addColumn<bool>("replaced");
        // Replacement needs an incoming time strictly later than the stored one; equal or earlier
        // times keep the stored account.
        QTest::newRow("same time") << kEarlier << kEarlier << false;
        QTest::newRow("later") << kEarlier << kLater << true;
        QTest::newRow("earlier") << kLater << kEarlier << false;
        // Fractional seconds beyond milliseconds count: a difference of one microsecond is enough.
        QTest::newRow("later by a microsecond") << kEarlier << QStringLiteral("2025-01-01T00:00:00.000001") << true;
        // A time with a zone designator ("Z") is still read and compared.
        QTest::newRow("later in another zone") << kEarlier << QStringLiteral("2099-01-01T00:00:00Z") << true;
        // An unreadable incoming time never wins, an unreadable stored time loses to any readable
        // incoming one, and when both are unreadable the stored account stays.
        QTest::newRow("incoming time unreadable") << kEarlier << QStringLiteral("soon") << false;
        QTest::newRow("stored time unreadable") << QStringLiteral("soon") << kEarlier << true;
        QTest::newRow("both unreadable") << QStringLiteral("soon") << QStringLiteral("later") << false;
    }

    void mergeItems()
    {
        QFETCH(QString, storedTime);
        QFETCH(QString, incomingTime);
        QFETCH(bool, replaced);
        PlatformFixture platform;
        storeAccounts(platform, {account(QStringLiteral("a"), storedTime), account(QStringLiteral("b"), kLater)});
        TotpItem incoming = account(QStringLiteral("a"), incomingTime, QStringLiteral("Work"), QStringLiteral("git"));
        incoming.label = QStringLiteral("incoming");

        // Sets "a" against the stored copy and appends "new", an unknown id, to the document.
        TotpStore::mergeItems({incoming, account(QStringLiteral("new"), kEarlier)});

        const QList<TotpItem> document = TotpDocument::load().items();
        QCOMPARE(document.size(), 3);
        // Accounts with unknown ids are added at the end of the document, giving 3 in all.
        QCOMPARE(document.last().id, QStringLiteral("new"));
        // When replaced, the stored account equals the incoming one as a whole, link and timestamp
        // included, so merging does not restamp.
        QCOMPARE(TotpStore::findById(QStringLiteral("a")) == incoming, replaced);
    }

    void mergeItemsAlwaysWrites()
    {
        PlatformFixture platform;
        storeAccounts(platform, {account(QStringLiteral("a"), kLater)});
        const int writes = platform.keyValueStore().writeCount();
        // An empty merge still rewrites the document once.
        TotpStore::mergeItems({});
        QCOMPARE(platform.keyValueStore().writeCount(), writes + 1);
    }

    void reencryptImportedItemsMovesSecretsToThisDevice()
    {
        PlatformFixture platform;
        platform.useVaultKey('a');
        // Keeps the key bytes of vault key 'a' before switching, to act as the key of the sending
        // device.
        const QByteArray senderKey = EncryptionService::getKeyString().view().toByteArray();
        const QString sealed = EncryptionService::encryptPassword(QStringLiteral("JBFHX9CSUMMI2IFV"));
        // From here the device's own key is 'b', so the secret sealed under 'a' no longer opens
        // locally.
        platform.useVaultKey('b');
        Json list = Json::array();
        list.push_back(Json::parse(R"({"id":"x","encryptedSecret":")" + sealed.toStdString() + R"(","digits":"8"})"));

        // The sender's key opens the secret, which is sealed again under 'b'; the string "8" for
        // digits is read as the number 8.
        const auto items = TotpStore::reencryptImportedItems(list, senderKey);
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
        QCOMPARE(items->first().id, QStringLiteral("x"));
        QCOMPARE(items->first().digits, 8);
        QCOMPARE(decrypted(items->first().encryptedSecret), QStringLiteral("JBFHX9CSUMMI2IFV"));

        // Without the sender's key, the secret must open with the local key; it cannot, so the
        // whole call returns nothing.
        QVERIFY2(!TotpStore::reencryptImportedItems(list, QByteArrayView()), "without a key the secret must open here");
        // Puts in a secret already sealed under 'b', which opens here without any sender key.
        list[0]["encryptedSecret"] = items->first().encryptedSecret.toStdString();
        const auto local = TotpStore::reencryptImportedItems(list, QByteArrayView());
        // A secret that already opens locally comes back as the same text.
        QCOMPARE(local->first().encryptedSecret, items->first().encryptedSecret);
    }

    void reencryptImportedItemsRefusesTheWholeList_data()
    {
        QTest::addColumn<QString>("list");
        // %1 is replaced by a valid sealed secret in the test, so each row pairs a good item with
        // a bad one, or has only a bad one.
        QTest::newRow("no encryptedSecret") << QStringLiteral(R"([{"id":"ok","encryptedSecret":"%1"},{"id":"x"}])");
        QTest::newRow("empty encryptedSecret") << QStringLiteral(R"([{"id":"x","encryptedSecret":""}])");
        QTest::newRow("not an object") << QStringLiteral(R"([{"id":"ok","encryptedSecret":"%1"},"x"])");
        // A secret that opens with neither the local key nor the key passed in.
        QTest::newRow("wrong key") << QStringLiteral(
            R"([{"id":"x","encryptedSecret":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}])");
    }

    void reencryptImportedItemsRefusesTheWholeList()
    {
        QFETCH(QString, list);
        PlatformFixture platform;
        const QString sealed = EncryptionService::encryptPassword(QStringLiteral("JBFHX9CSUMMI2IFV"));
        const Json items = Json::parse(QString(list).replace(QStringLiteral("%1"), sealed).toStdString());
        // One bad item refuses the whole list, whether the local path is taken or this device's
        // own key is passed as the sender's key.
        QVERIFY(!TotpStore::reencryptImportedItems(items, QByteArrayView()));
        QVERIFY(!TotpStore::reencryptImportedItems(items, EncryptionService::getKeyString().view()));
    }

    void exportForSyncListsAccountsNewestFirst()
    {
        PlatformFixture platform;
        storeAccounts(platform, {account(QStringLiteral("old"), kEarlier), account(QStringLiteral("new"), kLater)});
        // Exports the stored accounts as a JSON array, newest first.
        const Json exported = TotpStore::exportForSync();
        QCOMPARE(exported.size(), std::size_t(2));
        QCOMPARE(exported[0]["id"].get<std::string>(), std::string("new"));
        // Each exported element equals the item's toMap, so fields are exported as stored.
        QCOMPARE(exported[1], account(QStringLiteral("old"), kEarlier).toMap());
    }
};

} // namespace test_totp_store

QUILLBOX_TEST_GUILESS_MAIN(test_totp_store::TestTotpStore)
#include "test_totp_store.moc"
