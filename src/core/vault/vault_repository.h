#pragma once

#include "core/tasks/serial_background_work.h"
#include "core/vault/vault_document.h"
#include "platform/key_value_store.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// The one owner of the vault document `vault_categories` in this process. Every writer (the vault
// tab, the security tab's edit dialog, the merge of imports and syncs, the authenticator links)
// writes through it, so no copy held by one of them is ever saved over what another one stored.
//
// It holds the document as last read or written, with a revision that moves on with every change,
// and announces each change. Every entry it holds carries a uid (see VaultEntry::uid()): entries
// kept through a write keep theirs, and so do entries read anew from another writer's vault where
// they stand in a category of the same name, unchanged or under a title that stays the only one of
// its kind there; every other entry read from the store gets a fresh uid.
//
// The store stays the truth: before each read and write the repository asks whether the store
// changed since it last looked, and only then compares the revision of the vault's key with the one
// its document was read at or written as, and reads the document again when they differ.
//
// A document too large to write without the window standing still is sealed and stored on a
// worker thread through a connection of its own, then adopted here: seal(), store(), adopt(). The
// window's own edits go the same way, one after another: writeInBackground().
class VaultRepository : public QObject
{
    Q_OBJECT

public:
    enum class [[nodiscard]] WriteResult{
        Written,
        // The edit changed nothing; nothing was written.
        Unchanged,
        // The stored document cannot be read; it stays as it is and nothing was written.
        Unreadable,
        // A whole document based on an older revision, or a vault or a document alongside stored
        // by another writer since the repository read it; nothing was written over the newer one.
        Stale,
        // The store refused the write; the stored document and the repository stay as they were.
        WriteFailed,
    };

    // Changes the document in place and answers whether it changed anything. It runs on a copy of
    // the current document: an edit that answers false or throws leaves the repository as it was.
    using Edit = std::function<bool(VaultDocument& document)>;
    // The texts of other documents a change of the vault makes along with it (the accounts whose
    // links it moves), asked for once the edit ran and stored in the same transaction as the vault:
    // a full disk, a refused write or a kill leaves both changed or neither.
    using Alongside = std::function<QList<KeyValueStore::TextWrite>()>;

    static VaultRepository& instance();

    // The document as stored now. Store failures throw PlatformError.
    const VaultDocument& document();
    // Moves on with every document the repository reads anew or writes; 0 before the first read.
    quint64 revision() const { return m_revision; }
    // Holds `categories` as the current document's while `revision` is still the current one. They
    // are its entries as a reader of the whole vault shows them: each category's entries in another
    // order, a member it expects given the empty text. A change then starts from them and need not
    // make that reading again. Nothing is written or announced; the store keeps its text until the
    // next write.
    void holdReading(quint64 revision, const QList<VaultCategory>& categories);

    // Applies `edit` to the current document and writes it. A writer names the revision its change
    // was based on; when the document moved on since, the edit is applied to the newer document
    // all the same, so it must find its entries again (by uid, or by the category and title of a
    // link) rather than by position. A store that cannot be read throws PlatformError; one that
    // refuses the write answers WriteFailed. Either way nothing is written; exceptions of the edit
    // pass on. The texts `alongside` gives are stored with the vault in one transaction; when the edit
    // changes nothing or the vault cannot be read, they are stored alone and the answer stays
    // Unchanged or Unreadable. A precondition of theirs that disagrees writes nothing (Stale). The
    // vault is written only over the text the repository last read or wrote: when another
    // connection stored one meanwhile, nothing is written, the repository reads the store anew and
    // announces it, and the answer is Stale.
    [[nodiscard]] WriteResult write(quint64 baseRevision, const Edit& edit, const Alongside& alongside = {});
    // Writes `document` whole when `baseRevision` is still the current revision; a document made
    // from an older revision is refused (Stale) so nothing another writer stored is lost.
    [[nodiscard]] WriteResult save(quint64 baseRevision, VaultDocument document);

    // What a write in the background came to, heard on the event loop once it ended: Written, or
    // Stale or WriteFailed when nothing of it was stored and the repository went back to what the
    // store holds.
    using Landed = std::function<void(WriteResult result)>;
    // As write(), for the window's edits, which never wait for the store: the change becomes the
    // current document at once and is announced, and the vault is sealed and stored on the app's
    // thread pool through a connection of its own, after every write made before it. The answer is
    // Written once the change is taken, or what write() answers for a change that writes nothing.
    // One write runs at a time and one waits: a change made while one waits joins it, so the store
    // takes the newest document once the running write has landed, with the texts alongside of
    // both (a change whose text names a key the waiting one also writes waits behind it instead).
    // When the store refuses the write, or another writer stored the vault or a text alongside
    // first, nothing of it is stored: the repository goes back to what the store holds and
    // announces it, and the writes queued after it, which built on it, store nothing either.
    // `landed` hears how each change ended, in the order they were made.
    [[nodiscard]] WriteResult writeInBackground(quint64 baseRevision, const Edit& edit, const Alongside& alongside,
                                                const Landed& landed);
    // Waits for every write in the background and takes in how each ended. The lock calls it before
    // the vault key goes, the app before it quits, and every other write of the vault first, so
    // that it lands after the ones made before it.
    void finishWrites();
    // Whether a write in the background also stores texts of other documents (the accounts of a
    // linked change): a change that reads those first waits for it, or it would miss what it wrote.
    bool writesAlongsidePending() const { return m_pendingAlongside > 0; }

    // A uid never given before in this process, on any thread.
    static quint64 newUid();

    // What a document made away from this thread is based on: the repository's revision and the
    // revision of the vault's key in the store.
    struct Basis
    {
        quint64 revision = 0;
        quint64 storedRevision = 0;
    };
    // A document ready for the store: every entry with a uid of its own, its text encoded.
    struct Sealed
    {
        Basis basis;
        VaultDocument document;
        QByteArray text;
    };
    // What store() did: Written, Stale (the stored vault is no longer the one the document was based
    // on, or a precondition of a text written alongside disagrees; nothing was written) or
    // WriteFailed.
    struct Stored
    {
        WriteResult result = WriteResult::WriteFailed;
        // Whether the sealed document is still the one written; see storeWithoutHolding().
        bool documentKept = true;
    };

    // The basis of a document made from the current one. Store failures throw PlatformError.
    Basis basis();
    // On any thread.
    static Sealed seal(VaultDocument document, Basis basis);
    // Writes the sealed text through `store`, the app's store or another connection to it, when the
    // stored vault is still the one it was based on, with the texts of `alongside` in the same
    // transaction. On any thread; reaches nothing but `store`.
    static Stored store(KeyValueStore& store, const Sealed& sealed,
                        const QList<KeyValueStore::TextWrite>& alongside = {});
    // As store(), for a document of tens of megabytes on a worker thread: the store builds a copy of
    // the whole text while it writes, so the document is let go meanwhile and read back from the
    // text afterwards, with its uids; one of few, large entries is kept instead. When nothing was written, or the text
    // cannot be read back, `documentKept` is false; the repository then reads whatever the store holds at its next use.
    static Stored storeWithoutHolding(KeyValueStore& store, Sealed& sealed,
                                      const QList<KeyValueStore::TextWrite>& alongside = {});
    // Takes a document store() wrote as the current one. When the repository has moved on since
    // its basis, it read the store anew meanwhile, which holds that document or a newer one, and
    // keeps what it read.
    void adopt(Sealed sealed);

signals:
    // After every document read anew or written, with the new revision. Handlers must not write.
    void changed(quint64 revision);

private:
    VaultRepository();

    void refresh();
    // The document `edit` makes of the current one, or the answer when there is none to write (the
    // texts alongside are then stored alone).
    std::variant<VaultDocument, WriteResult> edited(quint64 baseRevision, const Edit& edit, const Alongside& alongside);
    WriteResult commit(VaultDocument document, const QList<KeyValueStore::TextWrite>& alongside);
    // Stores the texts of `alongside` without the vault, answering `answer` when they were stored
    // or there were none.
    static WriteResult storeAlone(const Alongside& alongside, WriteResult answer);
    void adoptRead(VaultDocument document);
    // A text of another document of a write in the background, held until it is stored.
    struct HeldText
    {
        QString key;
        QByteArray utf8;
        std::optional<quint64> basedOn;
    };
    // A write in the background: the changes it stores, which others join while it waits.
    struct QueuedWrite
    {
        VaultDocument document;
        QList<HeldText> alongside;
        QList<Landed> landed;
        quint64 generation = 0;
    };
    // Whether a change with the texts `alongside` can join `waiting`: none of them names a key the
    // waiting write stores a text under too, which the change read before that text was stored.
    static bool canJoin(const QueuedWrite& waiting, const QList<HeldText>& alongside);
    // The turn of a write in the background has come: its work for the pool.
    std::function<Stored()> startWrite(const QueuedWrite& write);
    void writeEnded(const Stored& stored, const QueuedWrite& write);

    VaultDocument m_document;
    // The revision of the vault's key m_document was read at or written as.
    quint64 m_storedRevision = 0;
    // The store's version when m_storedRevision was last found current; none before the first
    // read and after a write, whose own version the next refresh takes.
    std::optional<KeyValueStore::Version> m_storeVersion;
    // The store m_document was read from, by its version's identity.
    quint64 m_storeIdentity = 0;
    quint64 m_revision = 0;

    SerialBackgroundWork<Stored> m_writes;
    // The write in the background that has not started yet, which the next change joins.
    std::shared_ptr<QueuedWrite> m_waiting;
    // The document as the store holds it while writes in the background are pending, which is
    // shown again when one of them fails.
    VaultDocument m_storedDocument;
    // Moves on when a write in the background fails, so the writes queued after it, which built on
    // it, store nothing.
    quint64 m_writeGeneration = 0;
    // The writes in the background with texts alongside.
    int m_pendingAlongside = 0;
};
