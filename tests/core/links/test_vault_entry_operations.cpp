/*
 * Checks VaultEntryOperations on a VaultTabFixture: adding, updating, deleting and moving entries,
 * the length and title rules, and the TOTP links that must follow entries. Updates report through
 * two callbacks. ConfirmPasswordChange is handed a VaultAnswer when a stored password would be
 * replaced; UpdateProbe either answers it at once or keeps it, so a test can change the vault
 * first, such as a merge, another writer's text or a delete. Updated is then called with whether
 * the change was stored. Entries are addressed by the uid the tab gives them, not by title, and
 * stored passwords are sealed with EncryptionService, so tests open them through decrypted().
 */
#include "core/crypto/secure_bytes.h"
#include "core/links/merge_password_service.h"
#include "core/links/vault_entry_operations.h"
#include "core/totp/totp_store.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform.h"
#include "store_write_lock.h"
#include "test_program.h"
#include "vault_tab_fixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace test_vault_entry_operations {

using namespace Qt::StringLiterals;

namespace {

// The time the tests expect a stamped change to carry: new entries, closed edits and moves all
// compare against it.
const QString kNow = QStringLiteral("2026-03-01T12:00:00.000");
// The time workVault and account() give every entry and account, so a stamp is seen as a change
// from it.
const QString kOld = QStringLiteral("2025-01-01T00:00:00.000");
// What a confirmed password whose entry is gone tells: "Error: Could not find entry".
const VaultNotice kEntryNotFound{u"genericError"_s, u"Could not find entry"_s, VaultNotice::Tone::Error};

// Opens a sealed password with EncryptionService and gives it back as text, so tests compare plain
// passwords rather than sealed texts. Sealed texts differ even for the same plain password.
QString decrypted(const QString& encrypted)
{
    const SecretBuffer plain = EncryptionService::decryptPassword(encrypted);
    return SecureBytes::toUtf8(plain.view());
}

// One category "Work" with entries of these titles and passwords (sealed under the vault key),
// all stored at kOld, in this order.
QString workVault(const QList<std::pair<QString, QString>>& entries)
{
    QString text = QStringLiteral(R"({"Work":[)");
    // A comma goes before every entry but the first, keeping the JSON array well-formed for any
    // count, including zero.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString sealed = EncryptionService::encryptPassword(entries.at(i).second);
        text += QStringLiteral(R"(%1{"title":"%2","password":"%3","description":"","updatedTime":"%4"})")
                    .arg(i > 0 ? QStringLiteral(",") : QString(), entries.at(i).first, sealed, kOld);
    }
    // A Home category with an unsealed entry always follows, so every such vault has two
    // categories.
    return text + QStringLiteral(R"(],"Home":[{"title":"git","password":""}]})");
}

// Records the answers of an update and the questions it asked, answering them as told; an
// unanswered question is kept for the test to answer later.
struct UpdateProbe
{
    // Holds the bool passed to Updated. It stays empty if Updated was never called, which the test
    // for a page gone before the answer relies on.
    std::optional<bool> stored;
    // Counts how often the confirmation was asked, so rows can expect zero questions for changes
    // that need no confirming.
    int questions = 0;
    // Set to a value, the question is answered at once with it. Reset to empty, the answer
    // callback is kept in pending.
    std::optional<bool> answerWith = true;
    // The answer for a question left open; the test calls it later, or sets it to nullptr to drop
    // it as a gone page would.
    VaultAnswer pending;

    VaultEntryOperations::ConfirmPasswordChange confirm()
    {
        // Captures this, so the probe must outlive every question its callback can still be asked.
        return [this](const VaultAnswer& answer) {
            ++questions;
            if (answerWith)
                answer(*answerWith);
            else
                pending = answer;
        };
    }
    VaultEntryOperations::Updated updated()
    {
        return [this](bool result) { stored = result; };
    }
};

VaultEntryOperations::ConfirmDelete answering(bool confirmed, QString* askedTitle = nullptr)
{
    // Captures by value, so askedTitle, when given, must point at a QString that lives until the
    // delete asks.
    return [=](const QString& title, const VaultAnswer& answer) {
        if (askedTitle)
            *askedTitle = title;
        answer(confirmed);
    };
}

// An account with the given id, a placeholder secret and the old time. It is linked only when a
// category is given, so account("a") is unlinked.
TotpItem account(const QString& id, const QString& category = {}, const QString& title = {})
{
    TotpItem item;
    item.id = id;
    item.encryptedSecret = QStringLiteral("sealed");
    item.updatedTime = kOld;
    if (!category.isEmpty())
        item.setLink(category, title);
    return item;
}

} // namespace

class TestVaultEntryOperations : public QObject
{
    Q_OBJECT

private slots:
    void addingPutsANewEntryFirstOnce()
    {
        VaultTabFixture tab(
            QStringLiteral(R"({"Work":[{"title":"git","password":"","updatedTime":"2025-01-01T00:00:00.000"}]})"));
        VaultEntryOperations operations(tab.state);

        // addEntry returns the new entry's uid, or nothing when the entry is refused.
        const std::optional<quint64> added = operations.addEntry(QStringLiteral("Work"), QStringLiteral("New Entry"));
        QVERIFY(added);
        // The new entry takes index 0 of Work, ahead of the older git entry.
        QCOMPARE(tab.uid(QStringLiteral("Work"), 0), *added);
        // A new entry is stored with an empty password and description and stamped with kNow.
        QCOMPARE(tab.stored(),
                 QStringLiteral(R"({"Work":[{"title":"New Entry","password":"","description":"",)"
                                R"("updatedTime":"2026-03-01T12:00:00.000"},)"
                                R"({"title":"git","password":"","updatedTime":"2025-01-01T00:00:00.000"}]})"));

        const QString before = tab.stored();
        // A second entry of the same title in the same category is refused with
        // vaultDuplicateEntry and nothing written.
        QVERIFY(!operations.addEntry(QStringLiteral("Work"), QStringLiteral("New Entry")));
        QCOMPARE(tab.messageKeys(), QStringList({QStringLiteral("vaultDuplicateEntry")}));
        QCOMPARE(tab.stored(), before);
    }

    void limits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");

        // One code point outside the Basic Multilingual Plane, which a QString holds as two UTF-16
        // units.
        const QString emoji = QStringLiteral(u"\U0001F511");
        QTest::newRow("title 255") << "title" << QString(255, u't') << QString();
        QTest::newRow("title 256") << "title" << QString(256, u't') << "vaultTitleMaxLength";
        // 127 emoji plus a letter make 255 UTF-16 units and are accepted, while 128 emoji make 256
        // and are refused. The title limit therefore counts UTF-16 units, 255 at most.
        QTest::newRow("title 127 emoji and one letter") << "title" << emoji.repeated(127) + u't' << QString();
        QTest::newRow("title 128 emoji") << "title" << emoji.repeated(128) << "vaultTitleMaxLength";
        QTest::newRow("password 128") << "password" << QString(128, u'p') << QString();
        QTest::newRow("password 129") << "password" << QString(129, u'p') << "vaultPasswordMaxLength";
        // 64 emoji are 128 units and fit the password limit of 128. Adding one letter makes 129
        // and is refused.
        QTest::newRow("password 64 emoji") << "password" << emoji.repeated(64) << QString();
        QTest::newRow("password 64 emoji and one letter")
            << "password" << emoji.repeated(64) + u'p' << "vaultPasswordMaxLength";
        // The description allows one unit more than the title: 256 pass, 257 are refused.
        QTest::newRow("description 256") << "description" << QString(256, u'd') << QString();
        QTest::newRow("description 257") << "description" << QString(257, u'd') << "vaultDescriptionMaxLength";
    }

    void limits()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
        const QString before = tab.stored();
        VaultEntryChange change;
        (field == u"title" ? change.title : field == u"password" ? change.password : change.description) = text;
        UpdateProbe probe;

        VaultEntryOperations(tab.state).updateEntry(tab.uid(QStringLiteral("Work"), 0), change, probe.confirm(),
                                                    probe.updated());

        // Updated reports true exactly when the row expects no refusal.
        QCOMPARE(probe.stored, std::optional<bool>(refusal.isEmpty()));
        if (refusal.isEmpty()) {
            const VaultEntry& entry = tab.state.categories().at(0).entries.at(0);
            // A password is stored sealed, so it is opened before comparing; title and description
            // are read as stored.
            QCOMPARE(field == u"password" ? decrypted(entry.password()) : entry.value(field), text);
            QVERIFY(tab.notices.isEmpty());
        } else {
            QCOMPARE(tab.messageKeys(), QStringList({refusal}));
            QCOMPARE(tab.stored(), before);
        }
    }

    void passwordChangeConfirmation_data()
    {
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("stored");

        // Replacing an empty password asks nothing and is stored even though the row's answer is
        // false.
        QTest::newRow("empty replaced") << QString() << "fresh" << false << 0 << true;
        QTest::newRow("same password") << "secret"
                                       << "secret" << false << 0 << true;
        QTest::newRow("different, confirmed") << "secret"
                                              << "other" << true << 1 << true;
        QTest::newRow("different, cancelled") << "secret"
                                              << "other" << false << 1 << false;
        // The comparison is case-sensitive: "Secret" differs from "secret", asks once, and the
        // false answer keeps the old password.
        QTest::newRow("different only in letter case") << "secret"
                                                       << "Secret" << false << 1 << false;
    }

    void passwordChangeConfirmation()
    {
        QFETCH(QString, storedPassword);
        QFETCH(QString, newPassword);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(bool, stored);
        VaultTabFixture tab;
        // workVault seals the stored password, so the comparison with the new one can be made on
        // plain text.
        tab.load(workVault({{QStringLiteral("git"), storedPassword}}));
        const QString sealedBefore = tab.state.categories().at(0).entries.at(0).password();
        UpdateProbe probe;
        probe.answerWith = answer;
        VaultEntryChange change;
        change.password = newPassword;

        VaultEntryOperations(tab.state).updateEntry(tab.uid(QStringLiteral("Work"), 0), change, probe.confirm(),
                                                    probe.updated());

        QCOMPARE(probe.questions, questions);
        QCOMPARE(probe.stored, std::optional<bool>(stored));
        const QString sealedAfter = tab.state.categories().at(0).entries.at(0).password();
        if (stored) {
            // Sealed anew even when the plain password stayed the same.
            QVERIFY(sealedAfter != sealedBefore);
            QCOMPARE(decrypted(sealedAfter), newPassword);
        } else {
            // A refused change leaves even the sealed text untouched.
            QCOMPARE(sealedAfter, sealedBefore);
        }
    }

    void aPasswordThatDoesNotOpenIsReplacedWithoutAsking()
    {
        // The password text here is not one the vault key seals, so it cannot be opened and
        // compared.
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":"c2VhbGVkIGVsc2V3aGVyZQ=="}]})"));
        UpdateProbe probe;
        VaultEntryChange change;
        change.password = QStringLiteral("fresh");
        VaultEntryOperations(tab.state).updateEntry(tab.uid(QStringLiteral("Work"), 0), change, probe.confirm(),
                                                    probe.updated());
        // No question is asked, because there is no readable old password to lose.
        QCOMPARE(probe.questions, 0);
        QCOMPARE(probe.stored, std::optional<bool>(true));
        QCOMPARE(decrypted(tab.state.categories().at(0).entries.at(0).password()), QStringLiteral("fresh"));
    }

    void titlesStayUniqueInTheirCategory_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("stored");
        // Only another entry's exact title in the same category is refused. Its own title, a case
        // variant and a title from Home are all accepted.
        QTest::newRow("another entry's title") << "wiki" << false;
        QTest::newRow("its own title") << "git" << true;
        QTest::newRow("another entry's in other letter case") << "Wiki" << true;
        QTest::newRow("a title of another category") << "mail" << true;
    }

    void titlesStayUniqueInTheirCategory()
    {
        QFETCH(QString, title);
        QFETCH(bool, stored);
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""},{"title":"wiki","password":""}],)"
                                           R"("Home":[{"title":"mail","password":""}]})"));
        UpdateProbe probe;
        VaultEntryChange change;
        change.title = title;
        VaultEntryOperations(tab.state).updateEntry(tab.uid(QStringLiteral("Work"), 0), change, probe.confirm(),
                                                    probe.updated());
        QCOMPARE(probe.stored, std::optional<bool>(stored));
        // The duplicate notice appears exactly in the refused row.
        QCOMPARE(tab.messageKeys().contains(QStringLiteral("vaultDuplicateEntry")), !stored);
    }

    void onlyTheClosingCallStampsTheTimeAndMovesTheEntry()
    {
        VaultTabFixture tab(
            QStringLiteral(R"({"Work":[{"title":"new","password":"","updatedTime":"2025-06-01T00:00:00.000"},)"
                           R"({"title":"old","password":"","updatedTime":"2025-01-01T00:00:00.000"}]})"));
        VaultEntryOperations operations(tab.state);
        // The second entry, with the older time, so moving first is visible.
        const quint64 old = tab.uid(QStringLiteral("Work"), 1);
        UpdateProbe probe;

        // editingFinished is false, so the title changes but neither the time nor the position
        // does.
        operations.updateEntry(old, {QStringLiteral("older"), std::nullopt, std::nullopt, false}, probe.confirm(),
                               probe.updated());
        QCOMPARE(tab.titles(QStringLiteral("Work")), QStringList({QStringLiteral("new"), QStringLiteral("older")}));
        QCOMPARE(tab.state.entry(old)->updatedTime(), kOld);

        // editingFinished is true, so this call stamps kNow and moves the entry before "new", even
        // though it only changes the description.
        operations.updateEntry(old, {std::nullopt, std::nullopt, QStringLiteral("note"), true}, probe.confirm(),
                               probe.updated());
        QCOMPARE(tab.titles(QStringLiteral("Work")), QStringList({QStringLiteral("older"), QStringLiteral("new")}));
        QCOMPARE(tab.state.entry(old)->updatedTime(), kNow);
    }

    void equalEntriesAreToldApartByUid()
    {
        // Two entries equal in title and password; only their uids tell them apart.
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"a","password":""},{"title":"a","password":""}]})"));
        VaultEntryOperations operations(tab.state);
        const quint64 first = tab.uid(QStringLiteral("Work"), 0);
        const quint64 second = tab.uid(QStringLiteral("Work"), 1);
        UpdateProbe probe;

        // Changes only the second entry; the first keeps no description member at all.
        operations.updateEntry(second, {std::nullopt, std::nullopt, QStringLiteral("second"), false}, probe.confirm(),
                               probe.updated());
        QCOMPARE(tab.stored(),
                 QStringLiteral(
                     R"({"Work":[{"title":"a","password":""},{"title":"a","password":"","description":"second"}]})"));

        // Deleting by the second uid leaves the first entry, whose uid still resolves.
        operations.deleteEntry(second, answering(true));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Work":[{"title":"a","password":""}]})"));
        QVERIFY(tab.state.entry(first));
        QVERIFY(!tab.state.entry(second));
    }

    void aChangeConfirmedAfterAMergeKeepsWhatWasMerged()
    {
        VaultTabFixture tab;
        tab.load(workVault({{QStringLiteral("git"), QStringLiteral("old")}}));
        UpdateProbe probe;
        // Leaves the password question open so that a merge can land before the answer.
        probe.answerWith.reset();
        VaultEntryChange change;
        change.password = QStringLiteral("new");
        VaultEntryOperations(tab.state).updateEntry(tab.uid(QStringLiteral("Work"), 0), change, probe.confirm(),
                                                    probe.updated());
        QVERIFY(probe.pending);

        // While the confirmation is open, a sync brings an entry and a category.
        QCOMPARE(MergePasswordService::mergeImportedPasswords(QStringLiteral(
                     R"({"Work":[{"title":"wiki","password":"","updatedTime":"2025-06-01T00:00:00.000"}],"Team":[]})")),
                 MergePasswordService::kSuccess);
        // Answering yes now stores the password into the merged vault, not into the copy the
        // question began with.
        probe.pending(true);

        QCOMPARE(probe.stored, std::optional<bool>(true));
        const VaultDocument stored = VaultDocument::fromText(tab.stored());
        // Three categories: Work and Home from workVault, and Team from the merge.
        QCOMPARE(stored.categories().size(), 3);
        QCOMPARE(stored.category(u"Team")->entries.size(), 0);
        const VaultCategory& work = *stored.category(u"Work");
        QCOMPARE(work.entries.size(), 2);
        // git, the confirmed entry, stays ahead of the merged wiki.
        QCOMPARE(work.entries.at(0).title(), QStringLiteral("git"));
        QCOMPARE(decrypted(work.entries.at(0).password()), QStringLiteral("new"));
        QCOMPARE(work.entries.at(1).title(), QStringLiteral("wiki"));
    }

    // While a replacing password waits for its yes, a sync or an import brings the peer's copy of
    // the entry, which names it afresh, or another writer's vault is read anew, where the entry
    // keeps its name as long as that writer left it. The question stays with the entry of the same
    // category and title, whether it is still open or was set aside with its page; where no such
    // entry is left, the user is told that it is not found.
    void aQuestionFollowsItsEntryThroughAMerge_data()
    {
        QTest::addColumn<QString>("otherChange");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<bool>("confirmed");
        // The password of Work/git afterwards; none where it is gone.
        QTest::addColumn<std::optional<QString>>("password");

        const std::optional<QString> typed(u"typed"_s);
        const std::optional<QString> peers(u"peer"_s);
        const std::optional<QString> gone;
        // Each of the five changes runs twice, once answered while the question stays open and
        // once asked again after being set aside, giving ten rows.
        for (const bool setAside : {false, true}) {
            const QByteArray when = setAside ? ", asked after a lock" : ", asked meanwhile";
            QTest::newRow("the peer's copy, Confirm" + when) << u"merge"_s << setAside << true << typed;
            // Cancel after a merge keeps the peer's password, not the old one.
            QTest::newRow("the peer's copy, Cancel" + when) << u"merge"_s << setAside << false << peers;
            QTest::newRow("the vault read anew, Confirm" + when) << u"read"_s << setAside << true << typed;
            // In the remove and rename rows no Work/git is left, so password stays empty and the
            // user is told the entry is not found.
            QTest::newRow("the entry removed" + when) << u"remove"_s << setAside << true << gone;
            QTest::newRow("the category renamed" + when) << u"rename"_s << setAside << true << gone;
        }
    }

    void aQuestionFollowsItsEntryThroughAMerge()
    {
        QFETCH(QString, otherChange);
        QFETCH(bool, setAside);
        QFETCH(bool, confirmed);
        QFETCH(std::optional<QString>, password);
        VaultTabFixture tab;
        // git is second in Work, so its uid comes from index 1.
        tab.load(workVault({{u"wiki"_s, QString()}, {u"git"_s, u"old"_s}}));
        const quint64 git = tab.uid(u"Work"_s, 1);
        VaultEntryOperations operations(tab.state);
        UpdateProbe probe;
        probe.answerWith.reset();
        // Designated initializers set only the password; the other fields keep their defaults.
        operations.updateEntry(git, {.password = u"typed"_s}, probe.confirm(), probe.updated());
        QVERIFY(probe.pending);

        if (otherChange == u"merge"_s) {
            const QString peer =
                QStringLiteral(R"({"Work":[{"title":"git","password":"%1",)"
                               R"("description":"from the peer","updatedTime":"2026-02-01T00:00:00.000"}]})")
                    .arg(EncryptionService::encryptPassword(u"peer"_s));
            QCOMPARE(MergePasswordService::mergeImportedPasswords(peer), MergePasswordService::kSuccess);
        } else {
            QString written = workVault({{u"wiki"_s, QString()}, {u"git"_s, u"old"_s}});
            // Remove writes Work without git; rename swaps the category key so Work/git no longer
            // exists.
            if (otherChange == u"remove"_s)
                written = workVault({{u"wiki"_s, QString()}});
            else if (otherChange == u"rename"_s)
                written.replace(u"{\"Work\":"_s, u"{\"Job\":"_s);
            tab.platform.keyValueStore().setString(VaultTabFixture::kVaultKey, written);
            // Reading the repository's document has the other writer's text taken in; the result
            // itself is not needed.
            static_cast<void>(VaultRepository::instance().document());
        }
        // Only a vault read anew unchanged keeps the uid. After a merge the entry is named afresh,
        // and after a remove or rename it is gone, so the question cannot follow by uid.
        QCOMPARE(bool(tab.state.entry(git)), otherChange == u"read"_s);
        const QString beforeTheAnswer = tab.stored();

        UpdateProbe later;
        later.answerWith = confirmed;
        if (setAside) {
            // Dropping the held answer stands for the page going away, as on a lock.
            probe.pending = nullptr;
            operations.askAgainSetAside(later.confirm());
            // Asked again only when Work/git still exists; otherwise nothing is asked.
            QCOMPARE(later.questions, password ? 1 : 0);
        } else {
            probe.pending(confirmed);
            // Updated reports true only when the answer is yes and an entry remains to take the
            // password.
            QCOMPARE(probe.stored, std::optional<bool>(confirmed && password));
        }

        const VaultCategory* work = tab.state.category(u"Work");
        // indexOfTitle gives -1 when git is missing, and a missing Work category is treated the
        // same way.
        const qsizetype index = work ? work->indexOfTitle(u"git"_s) : -1;
        QCOMPARE(index >= 0, password.has_value());
        if (password) {
            QCOMPARE(decrypted(work->entries.at(index).password()), *password);
            if (otherChange == u"merge"_s)
                QCOMPARE(work->entries.at(index).value(VaultEntry::kDescription), u"from the peer"_s);
            QVERIFY(tab.notices.isEmpty());
        } else {
            // Where the entry is gone, the answer writes nothing and gives the single not-found
            // notice.
            QCOMPARE(tab.stored(), beforeTheAnswer);
            QCOMPARE(tab.notices, QList<VaultNotice>({kEntryNotFound}));
        }
    }

    // A replacing password typed and left by Tab asks before it is stored. Where that question
    // outlives its page (a lock, a quit), no row is left to close the edit, so the answer does: the
    // password is stored with the change's time, and the entry moves first in its category.
    void aQuestionAnsweredAfterItsPageWentStampsTheTime_data()
    {
        QTest::addColumn<bool>("acrossAQuit");
        QTest::newRow("set aside with its page") << false;
        QTest::newRow("kept across a quit") << true;
    }

    void aQuestionAnsweredAfterItsPageWentStampsTheTime()
    {
        QFETCH(bool, acrossAQuit);
        VaultTabFixture tab;
        tab.load(workVault({{u"wiki"_s, QString()}, {u"git"_s, u"old"_s}}));
        const quint64 git = tab.uid(u"Work"_s, 1);
        {
            VaultEntryOperations operations(tab.state);
            UpdateProbe probe;
            probe.answerWith.reset();
            // editingFinished is false here, so only the answer can stamp the time and move the
            // entry.
            operations.updateEntry(git, {.password = u"typed"_s, .editingFinished = false}, probe.confirm(),
                                   probe.updated());
            QVERIFY(probe.pending);
            // Drops the held answer, as a page gone away would.
            probe.pending = nullptr;
            if (acrossAQuit)
                VaultEntryOperations::keepQuestionsForNextRun();
        }

        VaultEntryOperations later(tab.state);
        UpdateProbe answering;
        answering.answerWith = true;
        // A new operations object asks the set-aside question once; answering yes stores the typed
        // password.
        later.askAgainSetAside(answering.confirm());
        QCOMPARE(answering.questions, 1);
        // git, second before, now comes first, and its time is kNow rather than kOld.
        QCOMPARE(tab.titles(u"Work"_s), QStringList({u"git"_s, u"wiki"_s}));
        const VaultEntry& stored = tab.state.category(u"Work")->entries.at(0);
        QCOMPARE(decrypted(stored.password()), u"typed"_s);
        QCOMPARE(stored.updatedTime(), kNow);
    }

    void anEntryGoneDuringTheQuestionIsLeftAlone()
    {
        VaultTabFixture tab;
        tab.load(workVault({{QStringLiteral("git"), QStringLiteral("old")}, {QStringLiteral("wiki"), QString()}}));
        VaultEntryOperations operations(tab.state);
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);
        UpdateProbe probe;
        probe.answerWith.reset();
        VaultEntryChange change;
        change.password = QStringLiteral("new");
        // The question stays open while the entry is deleted below.
        operations.updateEntry(git, change, probe.confirm(), probe.updated());

        // The delete, confirmed at once, removes git while its password question waits.
        operations.deleteEntry(git, answering(true));
        const QString afterDelete = tab.stored();
        probe.pending(true);

        // A yes for a deleted entry reports false, writes nothing, and gives the not-found notice.
        QCOMPARE(probe.stored, std::optional<bool>(false));
        QCOMPARE(tab.stored(), afterDelete);
        QCOMPARE(tab.notices, QList<VaultNotice>({kEntryNotFound}));
    }

    // Another instance on the same store wrote meanwhile, whether the tab had already shown that
    // write or learns of it with this edit. An entry it left where it was (its members written in
    // another order) is the entry the edit was typed into, and takes it. Where the entry went, with
    // its category renamed or removed, the edit finds no entry by its uid: what was typed is not
    // stored, and the user is told.
    void anEditAfterAnotherWritersVaultIsReadFindsItsEntryOrIsTold_data()
    {
        QTest::addColumn<QString>("otherWrite");
        QTest::addColumn<bool>("tabFollowedFirst");
        const QString renamed =
            QStringLiteral(R"({"Job":[{"title":"git","password":"","updatedTime":"%1"}]})").arg(kOld);
        const QString removed = QStringLiteral(R"({"Work":[]})");
        for (const bool followed : {false, true}) {
            const QByteArray when = followed ? ", shown before the edit" : ", found by the edit";
            QTest::newRow("category renamed" + when) << renamed << followed;
            QTest::newRow("entry removed" + when) << removed << followed;
            QTest::newRow("same vault written anew" + when) << QString() << followed;
        }
    }

    void anEditAfterAnotherWritersVaultIsReadFindsItsEntryOrIsTold()
    {
        QFETCH(QString, otherWrite);
        QFETCH(bool, tabFollowedFirst);
        VaultTabFixture tab;
        tab.load(workVault({{QStringLiteral("git"), QString()}}));
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);
        // The same vault with its members in another order: a new text, the same entries.
        const QString written =
            otherWrite.isEmpty() ? tab.stored().replace(QStringLiteral(R"("description":"",)"), QString()) : otherWrite;
        QVERIFY(written != tab.stored());
        tab.platform.keyValueStore().setString(VaultTabFixture::kVaultKey, written);
        // In half the rows the tab reads the other write before the edit; in the rest the edit is
        // the first to meet it.
        if (tabFollowedFirst)
            static_cast<void>(VaultRepository::instance().document());

        UpdateProbe probe;
        VaultEntryChange change;
        change.title = QStringLiteral("gitlab");
        VaultEntryOperations(tab.state).updateEntry(git, change, probe.confirm(), probe.updated());

        // The same vault written anew: the uid still finds git, the new title is stored, and no
        // notice is given.
        if (otherWrite.isEmpty()) {
            QCOMPARE(probe.stored, std::optional<bool>(true));
            QCOMPARE(VaultDocument::fromText(tab.stored()).category(u"Work")->entries.at(0).title(), u"gitlab"_s);
            QCOMPARE(tab.notices, QList<VaultNotice>());
            return;
        }
        // Renamed or removed: the uid finds nothing, so nothing typed is stored, the other
        // writer's text stays, and the save failure is told.
        QCOMPARE(probe.stored, std::optional<bool>(false));
        QCOMPARE(tab.stored(), written);
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error}}));
    }

    void aPageGoneDuringTheQuestionStopsQuietly()
    {
        VaultTabFixture tab;
        tab.load(workVault({{QStringLiteral("git"), QStringLiteral("old")}}));
        // A second page on the same repository; the edit goes through this page, not the fixture's
        // state.
        auto page = std::make_unique<VaultTabState>(VaultRepository::instance());
        page->load();
        UpdateProbe probe;
        probe.answerWith.reset();
        VaultEntryChange change;
        change.password = QStringLiteral("new");
        VaultEntryOperations(*page).updateEntry(tab.uid(QStringLiteral("Work"), 0), change, probe.confirm(),
                                                probe.updated());
        const QString before = tab.stored();

        // Destroys the page before the question is answered.
        page.reset();
        probe.pending(true);

        // Updated is never called, and nothing is written, once the page is gone.
        QVERIFY(!probe.stored);
        QCOMPARE(tab.stored(), before);
    }

    void deletingAsksWithTheTitleAndCancelKeepsTheEntry()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
        QString asked;
        // The delete asks with the entry's title, and false keeps the entry.
        VaultEntryOperations(tab.state).deleteEntry(tab.uid(QStringLiteral("Work"), 0), answering(false, &asked));
        QCOMPARE(asked, QStringLiteral("git"));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
    }

    void linksFollowRenamedAndMovedEntries_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::newRow("rename") << false << "Work"
                                << "gitlab";
        QTest::newRow("move") << true << "Home"
                              << "git";
    }

    void linksFollowRenamedAndMovedEntries()
    {
        QFETCH(bool, move);
        QFETCH(QString, category);
        QFETCH(QString, title);
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"}],"Home":[]})"),
                            {account(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git"))});
        VaultEntryOperations operations(tab.state);
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);
        UpdateProbe probe;
        if (move)
            operations.moveEntry(git, QStringLiteral("Home"));
        else
            operations.updateEntry(git, {title, std::nullopt, std::nullopt, true}, probe.confirm(), probe.updated());

        const std::optional<TotpItem> linked = TotpStore::findById(QStringLiteral("a"));
        // The account now names the entry's new category and title.
        QVERIFY(linked->isLinkedTo(category, title));
        QCOMPARE(tab.state.entry(git)->totpId(), QStringLiteral("a"));
        // Both the tab's copy and the stored copy keep totpId "a" after the rename or move.
        QCOMPARE(VaultDocument::fromText(tab.stored()).category(category)->entries.at(0).totpId(), QStringLiteral("a"));
    }

    void deletingUnlinksTheAccount_data()
    {
        QTest::addColumn<QString>("vault");
        QTest::newRow("linked by totpId") << QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"}]})");
        // In this row the entry has no totpId, so the account is found only by naming Work/git.
        QTest::newRow("named by category and title only")
            << QStringLiteral(R"({"Work":[{"title":"git","password":""}]})");
    }

    void deletingUnlinksTheAccount()
    {
        QFETCH(QString, vault);
        VaultTabFixture tab(vault, {account(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git"))});
        VaultEntryOperations(tab.state).deleteEntry(tab.uid(QStringLiteral("Work"), 0), answering(true));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Work":[]})"));
        // Either way the account is unlinked once the entry is deleted.
        QVERIFY(!TotpStore::findById(QStringLiteral("a"))->isLinked());
    }

    // The entry and its account name each other: when the store refuses the account's side, the
    // entry's change is undone and the failure told.
    void aLinkThatCannotFollowUndoesTheChange_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("rename") << 0;
        QTest::newRow("move") << 1;
        QTest::newRow("delete") << 2;
    }

    void aLinkThatCannotFollowUndoesTheChange()
    {
        QFETCH(int, operation);
        const QString vault = QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"}],"Home":[]})");
        VaultTabFixture tab(vault, {account(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git"))});
        // Every write under "vault_totp" fails, so the account cannot be updated.
        tab.platform.keyValueStore().setFailingWrites(QStringLiteral("vault_totp"), true);
        VaultEntryOperations operations(tab.state);
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);
        UpdateProbe probe;

        if (operation == 0)
            operations.updateEntry(git, {QStringLiteral("gitlab"), std::nullopt, std::nullopt, true}, probe.confirm(),
                                   probe.updated());
        else if (operation == 1)
            operations.moveEntry(git, QStringLiteral("Home"));
        else
            operations.deleteEntry(git, answering(true));

        // Rename, move and delete all leave the vault as loaded, with git back in Work.
        QCOMPARE(tab.stored(), vault);
        QCOMPARE(tab.titles(QStringLiteral("Work")), QStringList({QStringLiteral("git")}));
        QVERIFY(TotpStore::findById(QStringLiteral("a"))->isLinkedTo(QStringLiteral("Work"), QStringLiteral("git")));
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error}}));
        if (operation == 0)
            QCOMPARE(probe.stored, std::optional<bool>(false));
    }

    // Reuses the three rows: 0 rename, 1 move, 2 delete.
    void aChangeOfALinkedEntryIsWholeOrNothing_data() { aLinkThatCannotFollowUndoesTheChange_data(); }

    void aChangeOfALinkedEntryIsWholeOrNothing()
    {
        QFETCH(int, operation);
        checkWholeOrNothing(QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"}],"Home":[]})"),
                            {account(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git"))},
                            [operation](VaultTabFixture& tab) {
                                VaultEntryOperations operations(tab.state);
                                const quint64 git = tab.uid(QStringLiteral("Work"), 0);
                                UpdateProbe probe;
                                if (operation == 0)
                                    operations.updateEntry(git,
                                                           {QStringLiteral("gitlab"), std::nullopt, std::nullopt, true},
                                                           probe.confirm(), probe.updated());
                                else if (operation == 1)
                                    operations.moveEntry(git, QStringLiteral("Home"));
                                else
                                    operations.deleteEntry(git, answering(true));
                            });
    }

    // Another instance of the app holds the store's write lock: the delete is told as failed
    // before the window is seen to stop, and the entry stays.
    void aDeleteAgainstAStoreLockedElsewhereFailsWithoutFreezing()
    {
        // The directory is removed when it goes out of scope, at the end of the test.
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("quillbox.sqlite3"));
        VaultTabFixture tab;
        // Puts a real SQLite store in place of the fixture's store, so that a file lock can block
        // writes.
        Platform::setKeyValueStore(std::make_unique<SqliteKeyValueStore>(path));
        const QString vault = QStringLiteral(R"({"Work":[{"title":"git","password":""}]})");
        Platform::keyValueStore().setString(VaultTabFixture::kVaultKey, vault);
        // Loads the tab from the SQLite store just filled.
        tab.state.load();
        // The test itself holds the write lock on the same file, standing in for another instance.
        StoreWriteLock lock(path);
        QVERIFY(lock.isHeld());

        QElapsedTimer waited;
        waited.start();
        VaultEntryOperations(tab.state).deleteEntry(tab.uid(QStringLiteral("Work"), 0), answering(true));
        // The delete must give up within 1000 ms instead of waiting for the lock.
        QVERIFY2(waited.elapsed() < 1000, qPrintable(QStringLiteral("the window waited %1 ms").arg(waited.elapsed())));

        QCOMPARE(tab.messageKeys(), QStringList{VaultNotice::kSaveFailedKey});
        // The stored vault and the tab's list still hold git.
        QCOMPARE(Platform::keyValueStore().string(VaultTabFixture::kVaultKey), std::optional<QString>(vault));
        QCOMPARE(tab.titles(QStringLiteral("Work")), QStringList{QStringLiteral("git")});
    }

    void movingPutsTheEntryFirstInTheTarget()
    {
        VaultTabFixture tab(
            QStringLiteral(R"({"Work":[{"title":"git","password":"","updatedTime":"2025-01-01T00:00:00.000"}],)"
                           R"("Home":[{"title":"mail","password":"","updatedTime":"2027-01-01T00:00:00.000"}]})"));
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);
        VaultEntryOperations(tab.state).moveEntry(git, QStringLiteral("Home"));

        QCOMPARE(tab.titles(QStringLiteral("Work")), QStringList());
        QCOMPARE(tab.titles(QStringLiteral("Home")), QStringList({QStringLiteral("mail"), QStringLiteral("git")}));
        // The move stamps kNow.
        QCOMPARE(tab.state.entry(git)->updatedTime(), kNow);
        // A move tells the user the target category's name.
        QCOMPARE(tab.notices, QList<VaultNotice>({{QStringLiteral("vaultMoveEntrySnackbar"), QStringLiteral("Home")}}));
    }

    void movingOntoTheSameTitleIsRefused()
    {
        VaultTabFixture tab(
            QStringLiteral(R"({"Work":[{"title":"git","password":""}],"Home":[{"title":"git","password":""}]})"));
        const QString before = tab.stored();
        VaultEntryOperations(tab.state).moveEntry(tab.uid(QStringLiteral("Work"), 0), QStringLiteral("Home"));
        QCOMPARE(tab.messageKeys(), QStringList({QStringLiteral("vaultDuplicateEntry")}));
        QCOMPARE(tab.stored(), before);
    }

    void theMovePickerOffersEveryOtherCategory()
    {
        VaultTabFixture tab(
            QStringLiteral(R"({"Email":[],"Work":[{"title":"git","password":""}],"Network":[],"Home":[]})"));
        const QStringList targets = VaultEntryOperations(tab.state).moveTargets(tab.uid(QStringLiteral("Work"), 0));
        // Every category but the entry's own, in document order.
        QCOMPARE(targets, QStringList({QStringLiteral("Email"), QStringLiteral("Network"), QStringLiteral("Home")}));

        const QStringList all{QStringLiteral("Email"), QStringLiteral("Work"), QStringLiteral("Network")};
        // The search is trimmed and matched case-insensitively as a contained substring: "wo" is
        // found in both Work and Network.
        QCOMPARE(VaultEntryOperations::filterCategoryNames(all, QStringLiteral(" wo ")),
                 QStringList({QStringLiteral("Work"), QStringLiteral("Network")}));
        // Every word must match: "WO" fits Work and Network, but only Network also contains "net".
        QCOMPARE(VaultEntryOperations::filterCategoryNames(all, QStringLiteral("WO net")),
                 QStringList({QStringLiteral("Network")}));
        // A blank search keeps every name.
        QCOMPARE(VaultEntryOperations::filterCategoryNames(all, QStringLiteral("  ")), all);
    }
};

} // namespace test_vault_entry_operations

QUILLBOX_TEST_GUILESS_MAIN(test_vault_entry_operations::TestVaultEntryOperations)
#include "test_vault_entry_operations.moc"
