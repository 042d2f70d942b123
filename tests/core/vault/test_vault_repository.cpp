/*
 * Tests for the singleton VaultRepository, run over the fake key-value store that each case's own
 * PlatformFixture provides. They check what text lands under the vault key, which revision the
 * repository reports, how often `changed` fires and which uids entries carry. Each case first
 * stores a text and has the repository read it through repositoryReading. It then edits through
 * write with a base revision and an edit callback, through save of a whole document, through seal
 * followed by store or storeWithoutHolding, or through writeInBackground followed by finishWrites.
 * A second connection from openAnother, and store hooks such as beforeNextWrite, refuseWrite,
 * delayWrites and setFailingWrites, stage another writer or a failing store.
 */
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <algorithm>

namespace test_vault_repository {

namespace {

// The key under which the repository keeps its vault text; tests read and write it directly to
// stand in for another writer.
const QString kKey = QStringLiteral("vault_categories");
// Two categories, Work holding git at index 0 and wiki at index 1, and an empty Mail. Most cases
// start from it, so uidOf("Work", 0) names git and uidOf("Work", 1) names wiki.
const QString kTwoEntries =
    QStringLiteral(R"({"Work":[{"title":"git","password":""},{"title":"wiki","password":""}],"Mail":[]})");

// Gives the raw text under kKey, or a marker no vault text can equal when nothing is stored, so a
// missing value fails a comparison visibly.
QString stored(PlatformFixture& platform)
{
    return platform.keyValueStore().string(kKey).value_or(QStringLiteral("<absent>"));
}

// The repository once it has read what the test stored.
VaultRepository& repositoryReading(PlatformFixture& platform, const QString& text)
{
    // The text goes into the store before the repository is asked, so the read below sees it
    // rather than what an earlier case left.
    platform.keyValueStore().setString(kKey, text);
    // Called only for its effect: the repository reads the store now, so the revision and uids the
    // caller takes next belong to this text.
    VaultRepository::instance().document();
    return VaultRepository::instance();
}

// Looks an entry up by category name and position in the document as it stands now. The category
// must exist, since its pointer is used unchecked, and the index must be in range.
quint64 uidOf(const QString& category, qsizetype index)
{
    return VaultRepository::instance().document().category(category)->entries.at(index).uid();
}

// Builds an edit that appends an entry holding only a title. Returning true tells the repository
// the document changed; a false return gives Unchanged and writes nothing, as the second case
// shows.
VaultRepository::Edit appendEntry(const QString& category, const QString& title)
{
    // Captures by value, so the edit still holds its strings when a background write runs it after
    // the caller's arguments are gone.
    return [=](VaultDocument& document) {
        document.category(category)->entries.append(VaultEntry{{VaultEntry::kTitle, title}});
        return true;
    };
}

} // namespace

// Each private slot is a test case, and each slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestVaultRepository : public QObject
{
    Q_OBJECT

private slots:
    // A plain write on the current revision must store the edited text, advance the revision by
    // one, announce it once and leave earlier uids alone.
    void writeStoresTheEditAndAnnouncesTheNewRevision()
    {
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 git = uidOf(QStringLiteral("Work"), 0);
        const quint64 base = repository.revision();
        QSignalSpy changed(&repository, &VaultRepository::changed);

        QCOMPARE(repository.write(base, appendEntry(QStringLiteral("Mail"), QStringLiteral("inbox"))),
                 VaultRepository::WriteResult::Written);

        // The expected text shows that a write keeps the stored key order and field order, and
        // that the new entry is stored with only the field it was given.
        QCOMPARE(stored(platform), QStringLiteral(R"({"Work":[{"title":"git","password":""},)"
                                                  R"({"title":"wiki","password":""}],"Mail":[{"title":"inbox"}]})"));
        QCOMPARE(repository.revision(), base + 1);
        QCOMPARE(changed.size(), 1);
        // The signal carries the new revision as its first argument: base + 1 here.
        QCOMPARE(changed.at(0).at(0).value<quint64>(), base + 1);
        // git keeps its uid across a write that did not touch it, so an edit that looks entries up
        // by uid still finds it.
        QCOMPARE(uidOf(QStringLiteral("Work"), 0), git);
        const quint64 inbox = uidOf(QStringLiteral("Mail"), 0);
        // Zero is not a uid any entry may have, and the new entry's uid must differ from both
        // entries read before it.
        QVERIFY(inbox != 0 && inbox != git && inbox != uidOf(QStringLiteral("Work"), 1));
    }

    // It is the edit's return value, not a comparison of documents, that decides: this edit
    // empties the document yet reports no change.
    void anEditThatChangesNothingWritesNothing()
    {
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 base = repository.revision();
        const int writes = platform.keyValueStore().writeCount();
        QSignalSpy changed(&repository, &VaultRepository::changed);

        QCOMPARE(repository.write(base,
                                  [](VaultDocument& document) {
                                      // The clearing happens on the document handed to the edit;
                                      // with false returned it must be thrown away.
                                      document.categories().clear();
                                      return false;
                                  }),
                 VaultRepository::WriteResult::Unchanged);
        // The fake store counts its writes; an equal count proves nothing was written.
        QCOMPARE(platform.keyValueStore().writeCount(), writes);
        // Both categories are still there, so the clearing never reached the repository's
        // document.
        QCOMPARE(repository.document().categories().size(), 2);
        QCOMPARE(changed.size(), 0);
    }

    // An entry copied into another category compares equal to its source, yet must get a uid of
    // its own, so each uid names exactly one entry.
    void copiedEntriesGetTheirOwnUid()
    {
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        QCOMPARE(repository.write(repository.revision(),
                                  [](VaultDocument& document) {
                                      document.category(u"Mail")->entries.append(
                                          document.category(u"Work")->entries.at(0));
                                      return true;
                                  }),
                 VaultRepository::WriteResult::Written);
        // Equality of entries ignores uids: the next check shows the two uids differ while this
        // comparison holds.
        QCOMPARE(repository.document().category(u"Mail")->entries.at(0),
                 repository.document().category(u"Work")->entries.at(0));
        QVERIFY(uidOf(QStringLiteral("Mail"), 0) != uidOf(QStringLiteral("Work"), 0));
    }

    // When two entries carry the same uid after an edit, the first one met in document order keeps
    // it and every later one gets a fresh uid.
    void aCopiedCategoryGetsUidsOfItsOwn()
    {
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        // Taken before the edit, to compare against afterwards.
        const QList<quint64> before{uidOf(QStringLiteral("Work"), 0), uidOf(QStringLiteral("Work"), 1)};
        // The copy shares its list with the category it copies, and stands before it.
        QCOMPARE(repository.write(repository.revision(),
                                  [](VaultDocument& document) {
                                      // Prepending puts Copy first, so Copy is the entry list met
                                      // first and Work the duplicate met second.
                                      document.categories().prepend(
                                          VaultCategory{QStringLiteral("Copy"), document.category(u"Work")->entries});
                                      return true;
                                  }),
                 VaultRepository::WriteResult::Written);
        const QList<quint64> copy{uidOf(QStringLiteral("Copy"), 0), uidOf(QStringLiteral("Copy"), 1)};
        const QList<quint64> work{uidOf(QStringLiteral("Work"), 0), uidOf(QStringLiteral("Work"), 1)};
        // Copy, met first, kept the uids that Work had before.
        QCOMPARE(copy, before);
        // Work, met second, got fresh nonzero uids that match neither of the old ones.
        QVERIFY(!work.contains(0) && !work.contains(before.at(0)) && !work.contains(before.at(1)));
        // The two fresh uids also differ from each other.
        QVERIFY(work.at(0) != work.at(1));
    }

    // A document that does not read as a vault must stay in the store untouched, whatever is
    // written over it.
    void anUnreadableDocumentIsNeverReplaced()
    {
        PlatformFixture platform;
        // The title is a number, not a string, so the text does not read as a vault.
        const QString unreadable = QStringLiteral(R"({"Work":[{"title":7}]})");
        VaultRepository& repository = repositoryReading(platform, unreadable);
        const quint64 base = repository.revision();

        // A write is refused with Unreadable even though its edit returns true.
        QCOMPARE(repository.write(base,
                                  [](VaultDocument& document) {
                                      document.categories().append(VaultCategory{QStringLiteral("New"), {}});
                                      return true;
                                  }),
                 VaultRepository::WriteResult::Unreadable);
        // A whole-document save is refused too, so an empty document cannot replace a text the
        // repository could not read.
        QCOMPARE(repository.save(base, VaultDocument()), VaultRepository::WriteResult::Unreadable);
        QCOMPARE(stored(platform), unreadable);
        QVERIFY(repository.document().isUnreadable());
    }

    // A text put straight into the store is noticed on the next call to document(), which reads
    // it, moves the revision on and announces it.
    void aTextStoredBehindItsBackIsReadAnew()
    {
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 git = uidOf(QStringLiteral("Work"), 0);
        const quint64 before = repository.revision();
        QSignalSpy changed(&repository, &VaultRepository::changed);

        // Without a change in the store, asking for the revision moves nothing.
        QCOMPARE(repository.revision(), before);
        platform.keyValueStore().setString(kKey, QStringLiteral(R"({"Other":[{"title":"git"}]})"));
        // This call to document() is what notices the new text; no other call in between reads the
        // store.
        QCOMPARE(repository.document().categories().at(0).name, QStringLiteral("Other"));
        QVERIFY(repository.revision() > before);
        QCOMPARE(changed.size(), 1);
        // git now stands in a category of another name, so it counts as another entry and gets a
        // new uid (as in the "its category renamed" row below).
        QVERIFY(uidOf(QStringLiteral("Other"), 0) != git);

        // The same text again is the same document: nothing moves on.
        const quint64 now = repository.revision();
        // The store is written again with equal text; the revision still stays, because an equal
        // text gives an equal document.
        platform.keyValueStore().setString(kKey, QStringLiteral(R"({"Other":[{"title":"git"}]})"));
        repository.document();
        QCOMPARE(repository.revision(), now);
    }

    // Another connection stores the vault while an edit of this process waits (an editor open on
    // git): an entry that connection left as it was keeps its uid, and so does one whose title stays
    // the only one of its kind in its category, whatever else changed, so that the edit still finds
    // it. A renamed entry, or one in a renamed category, is another entry.
    void anEntryReadAnewKeepsItsUidWhereAnotherWriterLeftIt_data()
    {
        // The text another connection stores in place of kTwoEntries.
        QTest::addColumn<QString>("theirs");
        // Where git stands in their vault, and whether it is still the entry it was.
        QTest::addColumn<QString>("category");
        // Position of the entry titled git within that category in their text.
        QTest::addColumn<int>("index");
        // Whether the entry at that position must still carry the uid git had before.
        QTest::addColumn<bool>("kept");

        // git stands untouched at Work index 0, while only Mail gained an entry.
        QTest::newRow("an entry added to another category")
            << QStringLiteral(R"({"Work":[{"title":"git","password":""},{"title":"wiki","password":""}],)"
                              R"("Mail":[{"title":"inbox"}]})")
            << QStringLiteral("Work") << 0 << true;
        // git moved to index 1 but is otherwise unchanged, so it is still git.
        QTest::newRow("an entry added before it")
            << QStringLiteral(R"({"Work":[{"title":"new"},{"title":"git","password":""},)"
                              R"({"title":"wiki","password":""}],"Mail":[]})")
            << QStringLiteral("Work") << 1 << true;
        // Only the password differs, and git is still the only entry of that title in Work, so it
        // keeps its uid.
        QTest::newRow("its password changed")
            << QStringLiteral(R"({"Work":[{"title":"git","password":"sealed"},{"title":"wiki","password":""}],)"
                              R"("Mail":[]})")
            << QStringLiteral("Work") << 0 << true;
        // The entry at index 1 is exactly the old git and keeps the uid; the changed one at index
        // 0 does not take it.
        QTest::newRow("a second entry of its title, the first as it was")
            << QStringLiteral(R"({"Work":[{"title":"git","password":"other"},{"title":"git","password":""},)"
                              R"({"title":"wiki","password":""}],"Mail":[]})")
            << QStringLiteral("Work") << 1 << true;
        // Neither git is equal to the old one and the title is no longer unique, so no entry can
        // be matched; index 0 must carry a new uid.
        QTest::newRow("the second entry of its title, both changed")
            << QStringLiteral(R"({"Work":[{"title":"git","password":"a"},{"title":"git","password":"b"},)"
                              R"({"title":"wiki","password":""}],"Mail":[]})")
            << QStringLiteral("Work") << 0 << false;
        // A changed title is another entry.
        QTest::newRow("renamed") << QStringLiteral(
                                        R"({"Work":[{"title":"gitlab","password":""},{"title":"wiki","password":""}],)"
                                        R"("Mail":[]})")
                                 << QStringLiteral("Work") << 0 << false;
        // An entry in a renamed category is another entry, even unchanged.
        QTest::newRow("its category renamed")
            << QStringLiteral(R"({"Code":[{"title":"git","password":""},{"title":"wiki","password":""}],"Mail":[]})")
            << QStringLiteral("Code") << 0 << false;
    }

    // Checks the rows above. It also checks that every entry read anew has a uid of its own and
    // that none is zero.
    void anEntryReadAnewKeepsItsUidWhereAnotherWriterLeftIt()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, category);
        QFETCH(int, index);
        QFETCH(bool, kept);
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 git = uidOf(QStringLiteral("Work"), 0);
        // A second connection to the same store, standing in for another writer.
        const std::unique_ptr<KeyValueStore> other = platform.keyValueStore().openAnother();
        // The write passes the key's revision as this connection sees it; checking the result
        // makes sure the staged text really landed.
        QVERIFY(other->replaceText(kKey, theirs.toUtf8(), other->keyRevision(kKey)));

        // Reading their text and turning it back into text gives it unchanged, so the positions in
        // the row refer to the document as read.
        QCOMPARE(repository.document().toText(), theirs);
        QCOMPARE(uidOf(category, index) == git, kept);
        QSet<quint64> uids;
        for (const VaultCategory& read : repository.document().categories()) {
            for (const VaultEntry& entry : read.entries)
                uids.insert(entry.uid());
        }
        // Every entry in these texts is one brace-opened object, plus one brace for the whole
        // document. For "an entry added before it" that is 4 braces, so 3 distinct uids are
        // expected: no two entries share one.
        QCOMPARE(uids.size(), qsizetype(std::count(theirs.cbegin(), theirs.cend(), u'{')) - 1);
        // Zero is never handed out, however the uids were matched.
        QVERIFY(!uids.contains(0));
    }

    // Every screen asks for the document at each turn; reading the whole stored text each time
    // would cost as much as the vault is long.
    void theStoredTextIsReadOnlyWhenTheStoreChanged()
    {
        // Relies on the fake store counting the reads of stored text.
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const FakeKeyValueStore& store = platform.keyValueStore();

        // Two calls with no store change in between must not read any text.
        int reads = store.readCount();
        repository.document();
        repository.document();
        QCOMPARE(store.readCount(), reads);

        QCOMPARE(repository.write(repository.revision(), appendEntry(QStringLiteral("Mail"), QStringLiteral("inbox"))),
                 VaultRepository::WriteResult::Written);
        // After its own write the repository already holds what it stored, so the next call reads
        // nothing.
        reads = store.readCount();
        repository.document();
        QCOMPARE(store.readCount(), reads);

        // A write under another key moves the store on, but not the vault's revision: no text is
        // read either.
        platform.keyValueStore().setString(QStringLiteral("other"), QStringLiteral("value"));
        // The document still holds the inbox entry the write added, and it comes without a read.
        QCOMPARE(repository.document().category(u"Mail")->entries.size(), 1);
        QCOMPARE(store.readCount(), reads);
    }

    // The pool's connection stores a vault between the window's read and its write: the window's
    // write is refused, and the repository reads what the pool stored and announces it.
    void aVaultStoredThroughAnotherConnectionMeanwhileRefusesTheWrite()
    {
        // Uses beforeNextWrite to let a second connection store a vault after the repository's
        // read and before its own write.
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const std::unique_ptr<KeyValueStore> pool = platform.keyValueStore().openAnother();
        const QString merged = QStringLiteral(R"({"Work":[{"title":"git","password":""}],"Mail":[]})");
        // The hook runs just before the fake's next write, which is the repository's write below.
        // The pool's replaceText moves the key's revision on first.
        platform.keyValueStore().beforeNextWrite(
            [&] { QVERIFY(pool->replaceText(kKey, merged.toUtf8(), pool->keyRevision(kKey))); });
        QSignalSpy changed(&repository, &VaultRepository::changed);

        // The write was based on text that is no longer stored, so it must be refused with Stale
        // rather than overwrite the pool's vault.
        QCOMPARE(repository.write(repository.revision(), appendEntry(QStringLiteral("Mail"), QStringLiteral("lost"))),
                 VaultRepository::WriteResult::Stale);

        // The pool's vault stays, and the entry "lost" is not in the store.
        QCOMPARE(stored(platform), merged);
        // The refusal comes with one announcement, because the repository has read what the pool
        // stored.
        QCOMPARE(changed.size(), 1);
        // The repository now holds the pool's vault, with a single entry in Work.
        QCOMPARE(repository.document().category(u"Work")->entries.size(), 1);
        // An edit based on the revision read after the refusal goes through.
        QCOMPARE(repository.write(repository.revision(), appendEntry(QStringLiteral("Mail"), QStringLiteral("kept"))),
                 VaultRepository::WriteResult::Written);
    }

    // A whole document carries no edit to apply again, so a save based on an older revision is
    // refused with Stale even when the newer write came from this repository.
    void aWholeDocumentFromAnOlderRevisionIsRefused()
    {
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 base = repository.revision();
        // A copy of the document at base, emptied next; saving it would drop every category.
        VaultDocument copy = repository.document();
        copy.categories().clear();

        QCOMPARE(repository.write(base, appendEntry(QStringLiteral("Mail"), QStringLiteral("merged"))),
                 VaultRepository::WriteResult::Written);
        const QString newer = stored(platform);

        // Refused: base is one revision behind since the write above.
        QCOMPARE(repository.save(base, copy), VaultRepository::WriteResult::Stale);
        QCOMPARE(stored(platform), newer);
        // The same copy on the current revision is accepted.
        QCOMPARE(repository.save(repository.revision(), copy), VaultRepository::WriteResult::Written);
        // A document with no categories is stored as an empty object.
        QCOMPARE(stored(platform), QStringLiteral("{}"));
    }

    // A document sealed and stored away from the repository's thread never goes over a newer vault:
    // one based on an older text writes nothing, and one the repository read past is not taken.
    void aSealedDocumentNeverGoesOverANewerOne()
    {
        // seal pairs a document with the repository's basis. store and adopt then write it and
        // take it in away from the repository's own write path.
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        VaultDocument work = repository.document();
        // Drops Mail, the last category.
        work.categories().removeLast();
        // Sealed on the basis from before the write below, so it is one revision behind once that
        // write lands.
        const VaultRepository::Sealed early = VaultRepository::seal(work, repository.basis());
        QCOMPARE(repository.write(repository.revision(), appendEntry(QStringLiteral("Mail"), QStringLiteral("inbox"))),
                 VaultRepository::WriteResult::Written);
        const QString newer = stored(platform);

        // store refuses the early seal with Stale and leaves the newer text in place.
        QCOMPARE(VaultRepository::store(platform.keyValueStore(), early).result, VaultRepository::WriteResult::Stale);
        QCOMPARE(stored(platform), newer);

        // Sealed again on the basis after the write, the same document is current.
        VaultRepository::Sealed current = VaultRepository::seal(work, repository.basis());
        const VaultRepository::Stored written =
            VaultRepository::store(*platform.keyValueStore().openAnother(), current);
        QCOMPARE(written.result, VaultRepository::WriteResult::Written);
        const QString workText =
            QStringLiteral(R"({"Work":[{"title":"git","password":""},{"title":"wiki","password":""}]})");
        // Mail is gone with its inbox entry, since the sealed document was copied before inbox was
        // added.
        QCOMPARE(stored(platform), workText);
        const int reads = platform.keyValueStore().readCount();
        // adopt hands the stored document to the repository directly: it now holds one category
        // and no text was read to get it.
        repository.adopt(std::move(current));
        QCOMPARE(repository.document().categories().size(), 1);
        QCOMPARE(platform.keyValueStore().readCount(), reads);

        // This seal is stored through the repository's own store and read by the repository before
        // adopt is called.
        VaultRepository::Sealed readPast =
            VaultRepository::seal(VaultDocument::fromText(QStringLiteral("{}")), repository.basis());
        QCOMPARE(VaultRepository::store(platform.keyValueStore(), readPast).result,
                 VaultRepository::WriteResult::Written);
        // This call reads the stored empty vault, so the repository is already past the seal.
        QCOMPARE(repository.document().categories().size(), 0);
        const quint64 seen = repository.revision();
        repository.adopt(std::move(readPast));
        // adopt of a seal the repository has read past leaves the revision where it was.
        QCOMPARE(repository.revision(), seen);
    }

    // A large document is let go while the store writes it and read back from its text: the same
    // document, every entry with its uid. One whose entries are megabytes each is kept as it is:
    // reading it back would cost more than it saves.
    void aDocumentStoredWithoutBeingHeldComesBackWithItsUids_data()
    {
        // Title for the entry added to the document before it is stored.
        QTest::addColumn<QString>("title");
        // Whether the stored document must be kept rather than read back from its text.
        QTest::addColumn<bool>("keptAsItIs");
        // A title with a quote, so escaping must survive the trip through text.
        QTest::newRow("small entries") << QStringLiteral("a\"b") << false;
        // Thirteen characters repeated 200,000 times: a title of 2,600,000 characters.
        QTest::newRow("entries of megabytes") << QStringLiteral("a long title ").repeated(200'000) << true;
    }

    void aDocumentStoredWithoutBeingHeldComesBackWithItsUids()
    {
        QFETCH(QString, title);
        QFETCH(bool, keptAsItIs);
        PlatformFixture platform;
        // For the large case the vault starts empty, so the document holds little besides the one
        // large entry.
        VaultRepository& repository = repositoryReading(platform, keptAsItIs ? QStringLiteral("{}") : kTwoEntries);
        VaultDocument document = repository.document();
        // A category name with non-ASCII characters, so text encoding is part of the round trip.
        document.categories().append(
            VaultCategory{QStringLiteral("\u00c9t\u00e9"), {VaultEntry{{VaultEntry::kTitle, title}}}});
        VaultRepository::Sealed sealed = VaultRepository::seal(document, repository.basis());
        // Taken before storing, since storeWithoutHolding changes sealed.
        const VaultDocument before = sealed.document;

        // Takes sealed by reference: it may empty the text and hand back a document in its place.
        const VaultRepository::Stored written = VaultRepository::storeWithoutHolding(platform.keyValueStore(), sealed);

        QCOMPARE(written.result, VaultRepository::WriteResult::Written);
        // In both rows the caller gets a document back, whether kept or read back.
        QVERIFY(written.documentKept);
        // The text is let go in both rows.
        QVERIFY(sealed.text.isEmpty());
        QCOMPARE(sealed.document.categories(), before.categories());
        // Every entry must come back with the uid it had before the write, position by position.
        for (qsizetype c = 0; c < before.categories().size(); ++c) {
            for (qsizetype e = 0; e < before.categories().at(c).entries.size(); ++e)
                QCOMPARE(sealed.document.categories().at(c).entries.at(e).uid(),
                         before.categories().at(c).entries.at(e).uid());
        }
        // The store holds exactly the text of the document that was sealed.
        QCOMPARE(stored(platform), before.toText());
        const VaultEntry& last = sealed.document.categories().constLast().entries.constFirst();
        // Compares where the title's characters live. The same address means the entry is the one
        // before shares, so the document was kept; a small document read back from its text has
        // the title in new storage.
        QCOMPARE(last.view(VaultEntry::kTitle).data() ==
                     before.categories().constLast().entries.constFirst().view(VaultEntry::kTitle).data(),
                 keptAsItIs);
    }

    // An edit based on an older revision is run again on the current document rather than refused.
    // It must therefore find its entry by uid, not by position.
    void anEditBasedOnAnOlderRevisionIsAppliedToTheNewerDocument()
    {
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 base = repository.revision();
        const quint64 wiki = uidOf(QStringLiteral("Work"), 1);

        QCOMPARE(repository.write(base,
                                  [](VaultDocument& document) {
                                      // Removing git moves wiki from index 1 to index 0.
                                      document.category(u"Work")->entries.removeFirst();
                                      return true;
                                  }),
                 VaultRepository::WriteResult::Written);
        // Still based on base, one revision behind, yet the result is Written because the edit is
        // applied to the newer document.
        QCOMPARE(repository.write(base,
                                  [wiki](VaultDocument& document) {
                                      for (VaultEntry& entry : document.category(u"Work")->entries) {
                                          // Found by uid, wiki is changed at its new position.
                                          if (entry.uid() == wiki)
                                              entry.setValue(VaultEntry::kDescription, QStringLiteral("team"));
                                      }
                                      return true;
                                  }),
                 VaultRepository::WriteResult::Written);
        // git stays removed and wiki carries the description after its existing fields.
        QCOMPARE(stored(platform),
                 QStringLiteral(R"({"Work":[{"title":"wiki","password":"","description":"team"}],"Mail":[]})"));
    }

    // The window's edits show at once and reach the store off the window's thread in the order they
    // were made: the first is written at once, and the two made while it runs wait for it and are
    // written together after it; each is told once it has landed.
    void writesInTheBackgroundLandInTheOrderMade()
    {
        // Each writeInBackground returns at once with Written. Each callback records the result
        // and what the store held when it ran, showing which writes had landed by then.
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        QList<VaultRepository::WriteResult> results;
        QStringList storedWhenLanded;
        for (const QString& title : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
            // An empty alongside list: only the vault is written.
            QCOMPARE(repository.writeInBackground(repository.revision(), appendEntry(QStringLiteral("Mail"), title), {},
                                                  [&](VaultRepository::WriteResult result) {
                                                      results.append(result);
                                                      storedWhenLanded.append(stored(platform));
                                                  }),
                     VaultRepository::WriteResult::Written);
        }
        // All three edits show in the document before any write has finished.
        QCOMPARE(repository.document().category(u"Mail")->entries.size(), 3);

        // Waits until every queued write has landed and its callback has run.
        repository.finishWrites();

        QCOMPARE(results, QList<VaultRepository::WriteResult>(3, VaultRepository::WriteResult::Written));
        const QString work =
            QStringLiteral(R"({"Work":[{"title":"git","password":""},{"title":"wiki","password":""}],)");
        const QString all = work + QStringLiteral(R"("Mail":[{"title":"1"},{"title":"2"},{"title":"3"}]})");
        // The first callback sees only entry 1 stored. The second and third see all three, because
        // edits 2 and 3 were written together.
        QCOMPARE(storedWhenLanded, (QStringList{work + QStringLiteral(R"("Mail":[{"title":"1"}]})"), all, all}));
        // The fake records which thread wrote each key; the vault was not written on the test's
        // thread.
        QVERIFY(platform.keyValueStore().writingThread(kKey) != QThread::currentThread());
        // What landed is what the repository holds: nothing is read anew.
        const quint64 revision = repository.revision();
        const int reads = platform.keyValueStore().readCount();
        QCOMPARE(repository.document().category(u"Mail")->entries.size(), 3);
        QCOMPARE(repository.revision(), revision);
        QCOMPARE(platform.keyValueStore().readCount(), reads);
        // The revision reached after the background writes is still current for a plain write.
        QCOMPARE(repository.write(revision, appendEntry(QStringLiteral("Mail"), QStringLiteral("4"))),
                 VaultRepository::WriteResult::Written);
    }

    // Ten edits in a burst while the first one's write runs: the nine behind it are stored as one
    // write of the last document, with the text alongside that one of them carries, so the store
    // holds all ten one write after the first. Each edit is told in the order made, and a write the
    // store refuses is told for every edit it carried, the stored vault shown again.
    void writesWaitingBehindARunningOneAreStoredAsOne_data()
    {
        // Which write of the fake store to refuse: 1 is the running first write, 2 the joined one,
        // 0 none.
        QTest::addColumn<int>("refusedWrite");
        // How many edits, counted from the first, the store holds in the end.
        QTest::addColumn<int>("storedEdits");
        // Each key a write stores counts: the vault of the joined write comes with the notes.
        QTest::addColumn<int>("keysWritten");
        // Two vault writes plus the notes key the joined write carries: 3 keys.
        QTest::newRow("both stored") << 0 << 10 << 3;
        // With the first write refused, the joined one, built on it, writes nothing either, so no
        // key is written and no edit is stored.
        QTest::newRow("the running write refused") << 1 << 0 << 0;
        // Only the first write stores its key: one edit and no notes.
        QTest::newRow("the joined write refused") << 2 << 1 << 1;
    }

    void writesWaitingBehindARunningOneAreStoredAsOne()
    {
        QFETCH(int, refusedWrite);
        QFETCH(int, storedEdits);
        QFETCH(int, keysWritten);
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const QString notesKey = QStringLiteral("notes");
        const QByteArray notes = QByteArrayLiteral("written with edit 5");
        // Each write takes 50 ms, so the first is still running while the other nine are queued.
        platform.keyValueStore().delayWrites(std::chrono::milliseconds(50));
        if (refusedWrite > 0)
            platform.keyValueStore().refuseWrite(refusedWrite);
        const int writesBefore = platform.keyValueStore().writeCount();
        QList<std::pair<int, VaultRepository::WriteResult>> told;
        for (int edit = 1; edit <= 10; ++edit) {
            // Only edit 5 asks for another key to be written with it; the joined write must carry
            // that key along.
            const VaultRepository::Alongside alongside = [&, edit] {
                return edit == 5 ? QList<KeyValueStore::TextWrite>{{notesKey, notes}}
                                 : QList<KeyValueStore::TextWrite>();
            };
            QCOMPARE(repository.writeInBackground(repository.revision(),
                                                  appendEntry(QStringLiteral("Mail"), QString::number(edit)), alongside,
                                                  [&told, edit](VaultRepository::WriteResult result) {
                                                      told.append({edit, result});
                                                  }),
                     VaultRepository::WriteResult::Written);
        }
        // Before finishing, the notes of edit 5 are still waiting to be written.
        QVERIFY(repository.writesAlongsidePending());

        repository.finishWrites();
        // Writes later in this case are no longer held up.
        platform.keyValueStore().delayWrites(std::chrono::milliseconds(0));

        QVERIFY(!repository.writesAlongsidePending());
        // Counts keys stored since the loop began, to match the row's expectation.
        QCOMPARE(platform.keyValueStore().writeCount() - writesBefore, keysWritten);
        QStringList titles;
        for (int edit = 1; edit <= storedEdits; ++edit)
            titles.append(QStringLiteral(R"({"title":"%1"})").arg(edit));
        const QString work =
            QStringLiteral(R"({"Work":[{"title":"git","password":""},{"title":"wiki","password":""}],)");
        const QString expected = work + QStringLiteral(R"("Mail":[%1]})").arg(titles.join(u','));
        QCOMPARE(stored(platform), expected);
        // The repository shows what the store holds, including after a refusal.
        QCOMPARE(repository.document().toText(), expected);
        // The notes land only when the joined write that carried them lands.
        QCOMPARE(platform.keyValueStore().string(notesKey),
                 storedEdits == 10 ? std::optional<QString>(QString::fromUtf8(notes)) : std::nullopt);
        // Each of the ten edits is told exactly once.
        QCOMPARE(told.size(), 10);
        for (int edit = 1; edit <= 10; ++edit) {
            QCOMPARE(told.at(edit - 1).first, edit);
            // Told in the order made. Written for each edit up to storedEdits; the rest report a
            // refusal.
            QCOMPARE(told.at(edit - 1).second == VaultRepository::WriteResult::Written, edit <= storedEdits);
        }
    }

    // A write in the background that the store refuses, or that another connection got ahead of,
    // stores nothing, nor does the one made after it, which built on it; both are told, and the
    // repository shows what the store holds again.
    void aFailedWriteInTheBackgroundIsToldAndPutsTheStoredVaultBack_data()
    {
        // True: another connection stores a vault before the repository's write. False: the store
        // fails every write.
        QTest::addColumn<bool>("overrun");
        QTest::newRow("the store refuses it") << false;
        QTest::newRow("another connection stored a vault first") << true;
    }

    // Checks that a failed background write is reported, that the edit queued after it is reported
    // Stale and stores nothing, and that the repository shows the stored vault again.
    void aFailedWriteInTheBackgroundIsToldAndPutsTheStoredVaultBack()
    {
        QFETCH(bool, overrun);
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 git = uidOf(QStringLiteral("Work"), 0);
        const std::unique_ptr<KeyValueStore> other = platform.keyValueStore().openAnother();
        const QString theirs = QStringLiteral(R"({"Theirs":[]})");
        if (overrun)
            platform.keyValueStore().beforeNextWrite([&] { other->replaceText(kKey, theirs.toUtf8(), std::nullopt); });
        else
            platform.keyValueStore().setFailingWrites(true);
        QList<VaultRepository::WriteResult> results;
        const auto told = [&](VaultRepository::WriteResult result) { results.append(result); };

        QCOMPARE(repository.writeInBackground(repository.revision(),
                                              appendEntry(QStringLiteral("Mail"), QStringLiteral("lost")), {}, told),
                 VaultRepository::WriteResult::Written);
        QCOMPARE(repository.writeInBackground(repository.revision(),
                                              appendEntry(QStringLiteral("Mail"), QStringLiteral("built on it")), {},
                                              told),
                 VaultRepository::WriteResult::Written);
        // Both edits show in the document before either write has been tried.
        QCOMPARE(repository.document().category(u"Mail")->entries.size(), 2);
        // Listens only from here, so any announcement counted comes from how the writes ended.
        QSignalSpy changed(&repository, &VaultRepository::changed);
        repository.finishWrites();
        // Turned off after finishWrites, so the checks below read the store as the writes left it.
        platform.keyValueStore().setFailingWrites(false);

        // The first edit is WriteFailed when refused and Stale when overrun. The second is Stale
        // either way, since it built on the first.
        QCOMPARE(results, (QList<VaultRepository::WriteResult>{overrun ? VaultRepository::WriteResult::Stale
                                                                       : VaultRepository::WriteResult::WriteFailed,
                                                               VaultRepository::WriteResult::Stale}));
        // After a refusal the original text remains; after an overrun, their text does.
        const QString now = overrun ? theirs : kTwoEntries;
        QCOMPARE(stored(platform), now);
        QVERIFY(!changed.isEmpty());
        // The repository holds the stored text again, not the two lost edits.
        QCOMPARE(repository.document().toText(), now);
        // With the store unchanged, git is matched again and keeps the uid it had before.
        if (!overrun)
            QCOMPARE(uidOf(QStringLiteral("Work"), 0), git);
    }

    // A store that refuses the write is told apart from a document that cannot be read, for
    // writes of an edit and of a whole document alike.
    void aRefusedWriteIsToldAndLeavesTheRepositoryAsItWas()
    {
        // A failing store is reported as WriteFailed, apart from Unreadable, and changes neither
        // the revision, the text nor the document.
        PlatformFixture platform;
        VaultRepository& repository = repositoryReading(platform, kTwoEntries);
        const quint64 base = repository.revision();
        QSignalSpy changed(&repository, &VaultRepository::changed);
        platform.keyValueStore().setFailingWrites(true);

        QCOMPARE(repository.write(base, appendEntry(QStringLiteral("Mail"), QStringLiteral("x"))),
                 VaultRepository::WriteResult::WriteFailed);
        // A whole-document save fails the same way as an edit.
        QCOMPARE(repository.save(base, VaultDocument()), VaultRepository::WriteResult::WriteFailed);
        platform.keyValueStore().setFailingWrites(false);

        // A failed write leaves the revision where it was and announces nothing.
        QCOMPARE(repository.revision(), base);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(stored(platform), kTwoEntries);
        // The entry "x" never reached the repository's document.
        QVERIFY(repository.document().category(u"Mail")->entries.isEmpty());
    }
};

} // namespace test_vault_repository

// The moc include after this line builds the meta-object code for the Q_OBJECT class defined in
// this source file; without it the test slots would not be found.
QUILLBOX_TEST_GUILESS_MAIN(test_vault_repository::TestVaultRepository)
#include "test_vault_repository.moc"
