#include "core/config/app_config.h"
#include "core/links/merge_password_service.h"
#include "core/links/vault_category_operations.h"
#include "core/links/vault_entry_operations.h"
#include "core/totp/totp_store.h"
#include "linked_account.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform.h"
#include "vault_tab_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

// A change of the vault that moves authenticator links spans two stored documents, the vault and
// the accounts; these tests hold it to one transaction.

namespace {

const QString kAccountsKey = QStringLiteral("vault_totp");

// Two linked entries in Work; the account of the first also names it by its id.
const QString kLinkedVault = QStringLiteral(
    R"({"Work":[{"title":"git","password":"","updatedTime":"2025-02-01T00:00:00.000","totpId":"a"},)"
    R"({"title":"wiki","password":"","updatedTime":"2025-01-01T00:00:00.000","totpId":"b"}],"Home":[]})");

const QList<TotpItem> kLinkedAccounts = {
    linkedAccount(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git")),
    linkedAccount(QStringLiteral("b"), QStringLiteral("Work"), QStringLiteral("wiki"))};

VaultEntryOperations::ConfirmDelete confirming()
{
    return [](const QString&, const VaultAnswer& answer) { answer(true); };
}

// An export of another install of this key: an entry of Work and an account linked to it, whose
// secret opens under the vault key in use.
QString importWithLinkedAccount()
{
    const QString secret = EncryptionService::encryptPassword(QStringLiteral("JBSWY3DPEHPK3PXP"));
    return QStringLiteral(R"({"app":{},"data":{"Work":[{"title":"mail","password":"","updatedTime":"2025-03-01"}]},)"
                          R"("totp":[{"id":"c","encryptedSecret":"%1","linkedCategory":"Work","linkedTitle":"mail",)"
                          R"("updatedTime":"2025-03-01T00:00:00.000"}]})")
        .arg(secret);
}

enum class Change { RenameCategory, DeleteCategory, RenameEntry, MoveEntry, DeleteEntry, Merge };

// Makes the change as the vault tab or an import makes it; answers whether it was told as failed.
bool makeChange(VaultTabFixture& tab, Change change)
{
    VaultCategoryOperations categories(tab.state);
    VaultEntryOperations entries(tab.state);
    const quint64 git = tab.uid(QStringLiteral("Work"), 0);
    switch (change) {
    case Change::RenameCategory:
        static_cast<void>(categories.renameCategory(QStringLiteral("Work"), QStringLiteral("Job")));
        break;
    case Change::DeleteCategory:
        categories.deleteCategory(QStringLiteral("Work"),
                                  [](const QString&, qsizetype, const VaultAnswer& answer) { answer(true); });
        break;
    case Change::RenameEntry:
        entries.updateEntry(
            git, {QStringLiteral("gitlab"), std::nullopt, std::nullopt, true},
            [](const VaultAnswer& answer) { answer(true); }, [](bool) {});
        break;
    case Change::MoveEntry:
        entries.moveEntry(git, QStringLiteral("Home"));
        break;
    case Change::DeleteEntry:
        entries.deleteEntry(git, confirming());
        break;
    case Change::Merge:
        return MergePasswordService::mergeImportedPasswords(importWithLinkedAccount()) ==
               MergePasswordService::kSaveFailed;
    }
    return tab.messageKeys().contains(VaultNotice::kSaveFailedKey);
}

// kLinkedVault with an entry no account is linked to, alone in Home, and a category to move it to.
const QString kVaultWithUnlinkedEntry =
    QStringLiteral(R"({"Work":[{"title":"git","password":"","updatedTime":"2025-02-01T00:00:00.000","totpId":"a"},)"
                   R"({"title":"wiki","password":"","updatedTime":"2025-01-01T00:00:00.000","totpId":"b"}],)"
                   R"("Home":[{"title":"notes","password":"","updatedTime":"2025-01-01T00:00:00.000"}],"Bank":[]})");

// Renames the entry to `title`, moves it to Bank or deletes it, as the vault tab's row does.
void changeEntry(VaultTabFixture& tab, Change change, quint64 uid, const QString& title)
{
    VaultEntryOperations entries(tab.state);
    switch (change) {
    case Change::RenameEntry:
        entries.updateEntry(
            uid, {title, std::nullopt, std::nullopt, true}, [](const VaultAnswer& answer) { answer(true); },
            [](bool) {});
        break;
    case Change::MoveEntry:
        entries.moveEntry(uid, QStringLiteral("Bank"));
        break;
    case Change::DeleteEntry:
        entries.deleteEntry(uid, confirming());
        break;
    default:
        qFatal("not a change of one entry");
    }
}

// What a kill can leave of a linked rename, told by the store alone: the name the vault holds and
// whether every account names it. A half-written rename has accounts that name the other one.
struct RenameState
{
    QStringList vaultNames;
    QStringList accountCategories;

    bool isWhole() const
    {
        if (vaultNames.size() != 1)
            return false;
        return std::all_of(accountCategories.cbegin(), accountCategories.cend(),
                           [&](const QString& name) { return name == vaultNames.first(); });
    }
};

RenameState renameStateIn(const QString& path)
{
    const SqliteKeyValueStore store(path);
    RenameState state;
    const VaultDocument vault = VaultDocument::fromText(store.string(VaultDocument::kStorageKey).value_or(QString()));
    for (const VaultCategory& category : vault.categories()) {
        if (category.name != QStringLiteral("Home"))
            state.vaultNames.append(category.name);
    }
    const TotpDocument accounts = TotpDocument::fromText(store.string(kAccountsKey).value_or(QString()));
    for (const TotpItem& item : accounts.items())
        state.accountCategories.append(item.linkedCategory.value_or(QString()));
    return state;
}

const char kRenamers[] = "--renamers";

// A renamer: renames the linked category back and forth on the store at `path` until it is
// killed, saying with its process id once it has begun.
[[noreturn]] void renameUntilKilled(const QString& path)
{
    VaultTabFixture tab;
    Platform::setKeyValueStore(std::make_unique<SqliteKeyValueStore>(path));
    tab.state.load();
    VaultCategoryOperations operations(tab.state);
    // The renamer before may have been killed after its rename.
    QString from = tab.state.category(u"Work") ? QStringLiteral("Work") : QStringLiteral("Job");
    for (int round = 0;; ++round) {
        const QString to = from == QStringLiteral("Work") ? QStringLiteral("Job") : QStringLiteral("Work");
        if (!operations.renameCategory(from, to))
            ::_exit(1);
        from = to;
        if (round == 0) {
            std::printf("renaming %d\n", static_cast<int>(::getpid()));
            std::fflush(stdout);
        }
    }
}

// The child's part: for every line the test sends, a renamer of its own, forked from this process
// (which runs no thread besides its own) so that a kill costs no start of a program; "gone" once
// the renamer died.
int serveRenamers(const QString& path)
{
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
        const pid_t renamer = ::fork();
        if (renamer < 0)
            return 1;
        if (renamer == 0)
            renameUntilKilled(path);
        ::waitpid(renamer, nullptr, 0);
        std::puts("gone");
        std::fflush(stdout);
    }
    return 0;
}

QByteArray lineFrom(QProcess& process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(20000))
            return {};
    }
    return process.readLine().trimmed();
}

// Every linked account in the store names an entry of the stored vault, which names it back.
void verifyStoredLinksAgree()
{
    const VaultDocument vault = VaultDocument::load();
    for (const TotpItem& item : TotpStore::loadAll()) {
        if (!item.isLinked())
            continue;
        const VaultCategory* category = vault.category(*item.linkedCategory);
        QVERIFY2(category, qPrintable(item.id + QStringLiteral(" names a category that is gone")));
        const qsizetype index = category->indexOfTitle(*item.linkedTitle);
        QVERIFY2(index >= 0,
                 qPrintable(item.id + QStringLiteral(" names an entry that is gone: ") + *item.linkedTitle));
        QCOMPARE(category->entries.at(index).totpId(), item.id);
    }
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestLinkedChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppConfig::initialize({}, QProcessEnvironment()); }

    // The store takes the first write of the change and refuses every one after it, as a disk that
    // fills up: the change is told as failed, and both documents stay as they were, in the store and
    // in memory.
    void aStoreThatFillsUpLeavesBothDocumentsAsTheyWere_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("category rename") << Change::RenameCategory;
        QTest::newRow("category delete") << Change::DeleteCategory;
        QTest::newRow("entry rename") << Change::RenameEntry;
        QTest::newRow("entry move") << Change::MoveEntry;
        QTest::newRow("entry delete") << Change::DeleteEntry;
        QTest::newRow("merge") << Change::Merge;
    }

    void aStoreThatFillsUpLeavesBothDocumentsAsTheyWere()
    {
        QFETCH(Change, change);
        VaultTabFixture tab(kLinkedVault, kLinkedAccounts);
        tab.platform.useVaultKey('k');
        const QString vault = tab.stored();
        const QString accounts = tab.storedAccounts();
        const QList<VaultCategory> shown = tab.state.categories();
        const quint64 revision = VaultRepository::instance().revision();
        tab.platform.keyValueStore().refuseWritesFrom(2);

        QVERIFY2(makeChange(tab, change), "the change was not told as failed");

        QCOMPARE(tab.stored(), vault);
        QCOMPARE(tab.storedAccounts(), accounts);
        QCOMPARE(VaultRepository::instance().document().categories(), VaultDocument::fromText(vault).categories());
        QCOMPARE(VaultRepository::instance().revision(), revision);
        QCOMPARE(tab.state.categories(), shown);
    }

    // The same changes on a store that takes them store both sides.
    void aStoredChangeMovesBothSides_data() { aStoreThatFillsUpLeavesBothDocumentsAsTheyWere_data(); }

    void aStoredChangeMovesBothSides()
    {
        QFETCH(Change, change);
        VaultTabFixture tab(kLinkedVault, kLinkedAccounts);
        tab.platform.useVaultKey('k');
        const QString accounts = tab.storedAccounts();

        QVERIFY(!makeChange(tab, change));

        QVERIFY(tab.storedAccounts() != accounts);
        verifyStoredLinksAgree();
    }

    // A title may hold a surrogate that is not half of a pair (typed or pasted; UTF-8 cannot carry
    // it). Each document that stores it must store the same character in its place, or after the
    // next write of one of them the account names an entry that is no longer there.
    void aLoneSurrogateInALinkedTitleKeepsTheLinkThroughSavesAndAMerge()
    {
        QTemporaryDir directory;
        VaultTabFixture tab;
        tab.platform.useVaultKey('k');
        auto store = std::make_unique<SqliteKeyValueStore>(directory.filePath(QStringLiteral("quillbox.sqlite3")));
        store->setString(VaultDocument::kStorageKey, kLinkedVault);
        store->setString(kAccountsKey, TotpDocument::toText(kLinkedAccounts));
        Platform::setKeyValueStore(std::move(store));
        tab.state.load();

        bool stored = false;
        VaultEntryOperations(tab.state).updateEntry(
            tab.uid(QStringLiteral("Work"), 0), {QStringLiteral(u"git \xD800"), std::nullopt, std::nullopt, true},
            [](const VaultAnswer& answer) { answer(true); }, [&](bool result) { stored = result; });
        QVERIFY(stored);
        verifyStoredLinksAgree();
        if (QTest::currentTestFailed())
            return;

        // A small save of the vault alone, then an import's merge, which writes both documents.
        VaultEntryOperations(tab.state).updateEntry(
            tab.uid(QStringLiteral("Work"), 1), {std::nullopt, std::nullopt, QStringLiteral("notes"), true},
            [](const VaultAnswer& answer) { answer(true); }, [&](bool result) { stored = result; });
        QVERIFY(stored);
        verifyStoredLinksAgree();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(MergePasswordService::mergeImportedPasswords(importWithLinkedAccount()),
                 MergePasswordService::kSuccess);
        verifyStoredLinksAgree();
        if (QTest::currentTestFailed())
            return;

        const VaultDocument vault = VaultDocument::load();
        QStringList titles;
        for (const VaultEntry& entry : vault.category(u"Work")->entries)
            titles.append(entry.title());
        QVERIFY2(titles.contains(QStringLiteral(u"git \uFFFD")), qPrintable(titles.join(u", ")));
    }

    // Another writer (a sync, another instance) stores the accounts after the change read them and
    // before it writes: the change is refused whole and told, and neither the accounts stored
    // meanwhile nor the vault are written over.
    void accountsStoredMeanwhileAreNeverWrittenOver_data() { aStoreThatFillsUpLeavesBothDocumentsAsTheyWere_data(); }

    void accountsStoredMeanwhileAreNeverWrittenOver()
    {
        QFETCH(Change, change);
        VaultTabFixture tab(kLinkedVault, kLinkedAccounts);
        tab.platform.useVaultKey('k');
        const QString vault = tab.stored();
        QList<TotpItem> meanwhile = kLinkedAccounts;
        meanwhile.append(linkedAccount(QStringLiteral("d"), QStringLiteral("Home"), QStringLiteral("bank")));
        const QString accounts = TotpDocument::toText(meanwhile);
        tab.platform.keyValueStore().beforeNextWrite(
            [&] { tab.platform.keyValueStore().setString(kAccountsKey, accounts); });

        QVERIFY2(makeChange(tab, change), "the change was not told as failed");

        QCOMPARE(tab.storedAccounts(), accounts);
        QCOMPARE(tab.stored(), vault);
    }

    // An entry no account is linked to is renamed, moved or deleted the way the vault tab stores it
    // (the write in the background): the accounts, read once when the tab loaded, are not read
    // again from the store, where 2,000 of them would hold the window on every edit.
    void anUnlinkedEntrysEditReadsNoAccounts_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("storedHome");
        QTest::newRow("rename") << Change::RenameEntry
                                << QStringLiteral(R"("Home":[{"title":"diary","password":"","updatedTime":"NOW"}])");
        QTest::newRow("move") << Change::MoveEntry << QStringLiteral(R"("Home":[])");
        QTest::newRow("delete") << Change::DeleteEntry << QStringLiteral(R"("Home":[])");
    }

    void anUnlinkedEntrysEditReadsNoAccounts()
    {
        QFETCH(Change, change);
        QFETCH(QString, storedHome);
        VaultTabFixture tab(kVaultWithUnlinkedEntry, kLinkedAccounts);
        tab.state.setWritesInBackground(true);
        tab.platform.clock().setNow(QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05"), Qt::ISODate));
        const QString accounts = tab.storedAccounts();
        const int reads = tab.platform.keyValueStore().readCount();

        changeEntry(tab, change, tab.uid(QStringLiteral("Home"), 0), QStringLiteral("diary"));
        VaultRepository::instance().finishWrites();

        QCOMPARE(tab.platform.keyValueStore().readCount(), reads);
        QVERIFY2(
            tab.stored().contains(storedHome.replace(QStringLiteral("NOW"), QStringLiteral("2026-01-02T03:04:05.000"))),
            qPrintable(tab.stored()));
        QCOMPARE(tab.storedAccounts(), accounts);
        QVERIFY(!tab.messageKeys().contains(VaultNotice::kSaveFailedKey));
    }

    // The accounts kept from an earlier read are not what a change builds on once the store holds
    // others: a link stored since by another connection, or by the tab's own change just before,
    // follows its entry's rename.
    void aLinkStoredSinceTheAccountsWereReadFollowsItsEntry_data()
    {
        QTest::addColumn<bool>("byAnotherConnection");
        QTest::newRow("linked by another connection") << true;
        QTest::newRow("renamed by the tab just before") << false;
    }

    void aLinkStoredSinceTheAccountsWereReadFollowsItsEntry()
    {
        QFETCH(bool, byAnotherConnection);
        VaultTabFixture tab(kVaultWithUnlinkedEntry, kLinkedAccounts);
        tab.state.setWritesInBackground(true);
        quint64 entry = tab.uid(QStringLiteral("Work"), 0);
        QString linkedId = QStringLiteral("a");
        if (byAnotherConnection) {
            entry = tab.uid(QStringLiteral("Home"), 0);
            linkedId = QStringLiteral("c");
            QList<TotpItem> accounts = kLinkedAccounts;
            accounts.append(linkedAccount(linkedId, QStringLiteral("Home"), QStringLiteral("notes")));
            tab.platform.keyValueStore().openAnother()->setString(kAccountsKey, TotpDocument::toText(accounts));
        } else {
            changeEntry(tab, Change::RenameEntry, entry, QStringLiteral("gitlab"));
            VaultRepository::instance().finishWrites();
        }

        changeEntry(tab, Change::RenameEntry, entry, QStringLiteral("renamed"));
        VaultRepository::instance().finishWrites();

        const std::optional<TotpItem> account = TotpStore::findById(linkedId);
        QVERIFY(account);
        QCOMPARE(account->linkedTitle, QStringLiteral("renamed"));
        QCOMPARE(TotpStore::loadAll().size(), byAnotherConnection ? 3 : 2);
        verifyStoredLinksAgree();
        QVERIFY(tab.notices.isEmpty());
    }

    // Another process renames a linked category back and forth on a real store and is killed at
    // moments spread over its writes, again and again; whatever it left, the vault and the accounts
    // agree.
    void aKillLeavesALinkedRenameWholeOrAbsent()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("quillbox.sqlite3"));
        {
            SqliteKeyValueStore store(path);
            store.setString(VaultDocument::kStorageKey, kLinkedVault);
            store.setString(kAccountsKey, TotpDocument::toText(kLinkedAccounts));
        }

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRenamers), path});
        QVERIFY(child.waitForStarted());
        constexpr int kKills = 12;
        int halfWritten = 0;
        for (int round = 0; round < kKills; ++round) {
            child.write("rename\n");
            const QByteArray begun = lineFrom(child);
            QVERIFY2(begun.startsWith("renaming "), "the renamer never began");
            // Moments spread over several renames, each of which writes both documents.
            QThread::msleep(static_cast<unsigned long>((round * 7) % 23));
            QCOMPARE(::kill(static_cast<pid_t>(begun.mid(9).toInt()), SIGKILL), 0);
            QCOMPARE(lineFrom(child), QByteArray("gone"));
            const RenameState state = renameStateIn(path);
            if (!state.isWhole()) {
                ++halfWritten;
                qInfo().noquote() << QStringLiteral("kill %1 left the vault with %2 and the accounts naming %3")
                                         .arg(round)
                                         .arg(state.vaultNames.join(u','), state.accountCategories.join(u','));
            }
        }
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(5000));
        QVERIFY2(halfWritten == 0,
                 qPrintable(QStringLiteral("%1 of %2 kills left a rename half-written").arg(halfWritten).arg(kKills)));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kRenamers) == 0)
        return serveRenamers(QString::fromLocal8Bit(argv[2]));
    TestLinkedChanges test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_linked_changes.moc"
