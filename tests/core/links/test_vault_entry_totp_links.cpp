/*
 * Tests the vault-entry authenticator links: opening a linked account, attaching or creating one,
 * copying a code, and filtering the picker. Each test builds a VaultTabFixture from vault JSON and
 * seeded accounts. It then drives VaultEntryTotpLinks with a StepsProbe whose callbacks answer at
 * once, so the whole operation finishes inside the one call. Afterwards it checks the entry's
 * totpId, the links held by TotpStore, the notices shown, and what was persisted.
 */
#include "core/clipboard/clipboard_service.h"
#include "core/links/vault_entry_totp_links.h"
#include "core/totp/totp_store.h"
#include "test_program.h"
#include "vault_tab_fixture.h"

#include <QtTest>

namespace test_vault_entry_totp_links {

namespace {

// Only "wiki" (index 1 in Work) carries totpId "b", so "git" (index 0) starts unlinked and "wiki"
// starts linked.
const QString kVault =
    QStringLiteral(R"({"Work":[{"title":"git","password":""},{"title":"wiki","password":"","totpId":"b"}]})");

// The issuer is derived from the id, so "b" gets "b-issuer". The secret is the placeholder
// "sealed", which aCodeThatCannotBeMadeIsTold relies on to make code generation fail. A link is
// set only when a category is given.
TotpItem account(const QString& id, const QString& updatedTime, const QString& category = {}, const QString& title = {})
{
    TotpItem item;
    item.id = id;
    item.issuer = id + QStringLiteral("-issuer");
    item.encryptedSecret = QStringLiteral("sealed");
    item.updatedTime = updatedTime;
    if (!category.isEmpty())
        item.setLink(category, title);
    return item;
}

// Uses a fixed secret so that an account added from this draft can produce a current code.
TotpAccountDraft draft(const QString& issuer)
{
    TotpAccountDraft parsed;
    parsed.secret = QStringLiteral("JBFHX9CSUMMI2IFV");
    parsed.issuer = issuer;
    return parsed;
}

// Steps that answer at once, as a user who chooses `choice` and picks `pick`, and that record
// what the operation showed. `whileCreating` runs while the authenticator page is open.
struct StepsProbe
{
    // Left empty, the probe answers the prompt with no choice.
    std::optional<VaultEntryTotpLinks::Choice> choice;
    std::optional<QString> pick;
    std::function<void()> whileCreating = [] {};

    // Holds the totpId that openAuthenticator received; it stays empty when the authenticator was
    // never opened.
    QString opened;
    bool choiceShown = false;
    QList<TotpItem> offered;

    VaultEntryTotpLinks::Steps steps()
    {
        VaultEntryTotpLinks::Steps result;
        // Calls closed synchronously, so manageEntryTotp resumes before returning and the test can
        // assert straight away.
        result.openAuthenticator = [this](const QString& totpId, const std::function<void()>& closed) {
            opened = totpId;
            closed();
        };
        result.chooseLinkAction =
            [this](const std::function<void(std::optional<VaultEntryTotpLinks::Choice>)>& chosen) {
                choiceShown = true;
                chosen(choice);
            };
        result.pickAccount = [this](const QList<TotpItem>& accounts,
                                    const std::function<void(std::optional<QString>)>& picked) {
            offered = accounts;
            picked(pick);
        };
        // whileCreating runs before closed, so an account it adds already exists when the
        // operation looks for new accounts.
        result.createAccount = [this](const std::function<void()>& closed) {
            whileCreating();
            closed();
        };
        return result;
    }
};

} // namespace

class TestVaultEntryTotpLinks : public QObject
{
    Q_OBJECT

private slots:
    // A linked entry goes straight to its account without showing the attach/create choice.
    void aLinkedEntryOpensItsAccount()
    {
        VaultTabFixture tab(kVault, {account(QStringLiteral("b"), QStringLiteral("2025-01-01T00:00:00.000"),
                                             QStringLiteral("Work"), QStringLiteral("wiki"))});
        StepsProbe probe;
        VaultEntryTotpLinks(tab.state).manageEntryTotp(tab.uid(QStringLiteral("Work"), 1), probe.steps());
        QCOMPARE(probe.opened, QStringLiteral("b"));
        QVERIFY(!probe.choiceShown);
    }

    void attachingWithoutAccountsSaysSo()
    {
        // Starts with no accounts, so Attach must report totpEmptyTitle instead of calling
        // pickAccount.
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
        StepsProbe probe;
        probe.choice = VaultEntryTotpLinks::Choice::Attach;
        VaultEntryTotpLinks(tab.state).manageEntryTotp(tab.uid(QStringLiteral("Work"), 0), probe.steps());
        QCOMPARE(tab.messageKeys(), QStringList({QStringLiteral("totpEmptyTitle")}));
        QVERIFY(probe.offered.isEmpty());
    }

    // Account b is linked to wiki and c is free. Because c was updated later (June versus
    // January), the test expects it to be offered first.
    void attachingMovesTheAccountsLink()
    {
        VaultTabFixture tab(kVault, {account(QStringLiteral("b"), QStringLiteral("2025-01-01T00:00:00.000"),
                                             QStringLiteral("Work"), QStringLiteral("wiki")),
                                     account(QStringLiteral("c"), QStringLiteral("2025-06-01T00:00:00.000"))});
        StepsProbe probe;
        probe.choice = VaultEntryTotpLinks::Choice::Attach;
        probe.pick = QStringLiteral("b");
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);
        const quint64 wiki = tab.uid(QStringLiteral("Work"), 1);

        VaultEntryTotpLinks(tab.state).manageEntryTotp(git, probe.steps());

        QCOMPARE(probe.offered.size(), 2);
        QCOMPARE(probe.offered.at(0).id, QStringLiteral("c"));
        // Picking b moves the link: the store ties b to Work/git, git gains totpId b, and wiki
        // loses its totpId.
        QVERIFY(TotpStore::findById(QStringLiteral("b"))->isLinkedTo(QStringLiteral("Work"), QStringLiteral("git")));
        QCOMPARE(tab.state.entry(git)->totpId(), QStringLiteral("b"));
        QVERIFY(!tab.state.entry(wiki)->contains(VaultEntry::kTotpId));
    }

    // Each row makes writes to one key fail, either the vault categories or the accounts, to show
    // that neither side changes alone.
    void aLinkTheStoreRefusesIsToldAndLeavesBothSides_data()
    {
        QTest::addColumn<QString>("refusedKey");
        QTest::newRow("vault refused") << QStringLiteral("vault_categories");
        QTest::newRow("accounts refused") << QStringLiteral("vault_totp");
    }

    void aLinkTheStoreRefusesIsToldAndLeavesBothSides()
    {
        QFETCH(QString, refusedKey);
        VaultTabFixture tab(kVault, {account(QStringLiteral("b"), QStringLiteral("2025-01-01T00:00:00.000"),
                                             QStringLiteral("Work"), QStringLiteral("wiki"))});
        // Snapshots the stored accounts before the attempt so that an unchanged copy can be
        // asserted afterwards.
        const QString accounts = *tab.platform.keyValueStore().string(QStringLiteral("vault_totp"));
        tab.platform.keyValueStore().setFailingWrites(refusedKey, true);
        StepsProbe probe;
        probe.choice = VaultEntryTotpLinks::Choice::Attach;
        probe.pick = QStringLiteral("b");
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);

        VaultEntryTotpLinks(tab.state).manageEntryTotp(git, probe.steps());

        // Exactly one error notice, with an empty argument, is expected whichever write was
        // refused.
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error}}));
        QCOMPARE(tab.stored(), kVault);
        QCOMPARE(tab.platform.keyValueStore().string(QStringLiteral("vault_totp")), accounts);
        QVERIFY(!tab.state.entry(git)->contains(VaultEntry::kTotpId));
    }

    void createAndLinkTakesOnlyAnAccountAddedOnThePage_data()
    {
        QTest::addColumn<bool>("addAccount");
        QTest::newRow("an account was added") << true;
        QTest::newRow("nothing was added") << false;
    }

    // Create must link only an account that appeared while the page was open, never an existing
    // free one.
    void createAndLinkTakesOnlyAnAccountAddedOnThePage()
    {
        QFETCH(bool, addAccount);
        // The most recently updated account is free, so only the added one may be linked.
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"),
                            {account(QStringLiteral("free"), QStringLiteral("2027-01-01T00:00:00.000"))});
        StepsProbe probe;
        probe.choice = VaultEntryTotpLinks::Choice::Create;
        QString added;
        if (addAccount)
            probe.whileCreating = [&] { added = TotpStore::addFromDraft(draft(QStringLiteral("GitHub"))).id; };
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);

        VaultEntryTotpLinks(tab.state).manageEntryTotp(git, probe.steps());

        // When nothing was added, added stays empty, so this requires git to have no totpId.
        QCOMPARE(tab.state.entry(git)->totpId(), added);
        QVERIFY(!TotpStore::findById(QStringLiteral("free"))->isLinked());
        if (addAccount)
            QVERIFY(TotpStore::findById(added)->isLinkedTo(QStringLiteral("Work"), QStringLiteral("git")));
    }

    // The link is made through TotpStore directly, with no StepsProbe involved.
    void copyingACodeArmsTheWipe()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
        const TotpItem item = TotpStore::addFromDraft(draft(QStringLiteral("GitHub")));
        TotpStore::linkToVault(QStringLiteral("Work"), QStringLiteral("git"), item.id);
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);

        VaultEntryTotpLinks(tab.state).copyEntryTotpCode(git);

        QCOMPARE(tab.messageKeys(), QStringList({QStringLiteral("totpCodeCopied")}));
        // The clipboard must hold exactly the account's current code.
        QCOMPARE(tab.platform.clipboard().text(), TotpStore::currentCodeForItem(item));
        QVERIFY(ClipboardService::hasPendingWipe());
        // Clears the armed wipe so it does not carry into later tests.
        ClipboardService::flushPendingWipe();
    }

    // Account b holds the placeholder secret, so copying wiki's code cannot produce one.
    void aCodeThatCannotBeMadeIsTold()
    {
        VaultTabFixture tab(kVault, {account(QStringLiteral("b"), QStringLiteral("2025-01-01T00:00:00.000"),
                                             QStringLiteral("Work"), QStringLiteral("wiki"))});
        tab.platform.clipboard().setText(QStringLiteral("kept"), false);
        VaultEntryTotpLinks(tab.state).copyEntryTotpCode(tab.uid(QStringLiteral("Work"), 1));
        QCOMPARE(tab.messageKeys(), QStringList({QStringLiteral("vaultDecryptPasswordError")}));
        QCOMPARE(tab.notices.at(0).tone, VaultNotice::Tone::Error);
        // The error notice carries a non-empty argument along with its key.
        QVERIFY(!tab.notices.at(0).argument.isEmpty());
        // A failed copy must leave the earlier clipboard text in place.
        QCOMPARE(tab.platform.clipboard().text(), QStringLiteral("kept"));
    }

    // Each whitespace-separated term must match the issuer or the label, ignoring case. "git WORK"
    // keeps only github, because only its label contains "work".
    void thePickerFiltersByIssuerAndLabel()
    {
        TotpItem github = account(QStringLiteral("1"), QString());
        github.issuer = QStringLiteral("GitHub");
        github.label = QStringLiteral("work@example.com");
        TotpItem gitlab = account(QStringLiteral("2"), QString());
        gitlab.issuer = QStringLiteral("GitLab");
        gitlab.label = QStringLiteral("home@example.com");
        const QList<TotpItem> accounts{github, gitlab};

        QCOMPARE(VaultEntryTotpLinks::filterAccounts(accounts, QStringLiteral("git")).size(), 2);
        QCOMPARE(VaultEntryTotpLinks::filterAccounts(accounts, QStringLiteral("git WORK")), QList<TotpItem>({github}));
        // "hub" matches only GitHub and "home" only GitLab's label, so no single account matches
        // both terms.
        QCOMPARE(VaultEntryTotpLinks::filterAccounts(accounts, QStringLiteral("hub home")), QList<TotpItem>());
        // A query of only whitespace filters nothing and returns the list unchanged.
        QCOMPARE(VaultEntryTotpLinks::filterAccounts(accounts, QStringLiteral(" ")), accounts);
    }
};

} // namespace test_vault_entry_totp_links

QUILLBOX_TEST_GUILESS_MAIN(test_vault_entry_totp_links::TestVaultEntryTotpLinks)
#include "test_vault_entry_totp_links.moc"
