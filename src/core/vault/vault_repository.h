#pragma once

#include "core/vault/vault_document.h"
#include "platform/key_value_store.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The one owner of the vault document `vault_categories` in this process. Every writer (the vault
// tab, the security tab's edit dialog, the merge of imports and syncs, the authenticator links)
// writes through it, so no copy held by one of them is ever saved over what another one stored.
//
// It holds the document as last read or written, with a revision that moves on with every change,
// and announces each change. Every entry it holds carries a uid (see VaultEntry::uid()): entries
// read from the store get fresh uids, entries kept through a write keep theirs.
//
// The store stays the truth: before each read and write the repository asks whether the store
// changed since it last looked, and only then compares the stored text with the one it holds and
// reads the document again when they differ.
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
        // A whole document based on an older revision; nothing was written over the newer one.
        Stale,
        // The store refused the write; the stored document and the repository stay as they were.
        WriteFailed,
    };

    // Changes the document in place and answers whether it changed anything. It runs on a copy of
    // the current document: an edit that answers false or throws leaves the repository as it was.
    using Edit = std::function<bool(VaultDocument& document)>;

    static VaultRepository& instance();

    // The document as stored now. Store failures throw PlatformError.
    const VaultDocument& document();
    // Moves on with every document the repository reads anew or writes; 0 before the first read.
    quint64 revision() const { return m_revision; }

    // Applies `edit` to the current document and writes it. A writer names the revision its change
    // was based on; when the document moved on since, the edit is applied to the newer document
    // all the same, so it must find its entries again (by uid, or by the category and title of a
    // link) rather than by position. A store that cannot be read throws PlatformError; one that
    // refuses the write answers WriteFailed. Either way nothing is written; exceptions of the edit
    // pass on.
    [[nodiscard]] WriteResult write(quint64 baseRevision, const Edit& edit);
    // Writes `document` whole when `baseRevision` is still the current revision; a document made
    // from an older revision is refused (Stale) so nothing another writer stored is lost.
    [[nodiscard]] WriteResult save(quint64 baseRevision, VaultDocument document);

    // A uid never given before in this process.
    static quint64 newUid();

signals:
    // After every document read anew or written, with the new revision. Handlers must not write.
    void changed(quint64 revision);

private:
    VaultRepository() = default;

    void refresh();
    WriteResult commit(VaultDocument document);
    void adopt(VaultDocument document, std::optional<QString> storedText);

    VaultDocument m_document;
    // The stored text m_document was read from or written as; none while nothing is stored.
    std::optional<QString> m_storedText;
    // The store's version when m_storedText was read; none before the first read.
    std::optional<KeyValueStore::Version> m_storeVersion;
    quint64 m_revision = 0;
};
