#include "core/vault/vault_repository.h"

#include "core/lock/lock_service.h"
#include "core/vault/vault_utf8_reader.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcVaultRepository, "quillbox.vault.repository", QtInfoMsg)

namespace {

std::atomic<quint64> g_lastUid{0};

void warnChangedMeanwhile()
{
    qCWarning(lcVaultRepository).noquote()
        << QStringLiteral("save refused: the vault or a document stored with it changed meanwhile");
}

// Gives a uid to every entry that has none or shares one with an entry before it (an edit that
// copied an entry), so a uid names exactly one entry. Entries that already have their own uid are
// left untouched, which keeps the lists they sit in shared with the previous revision.
//
// The lists of entries an edit left shared with `kept`, a document whose uids are each given once,
// repeat no uid among themselves: only the uids of the other lists are looked for in them, so a
// change of one category of a large vault needs no set of all its uids. Where those uids all come
// from the lists of `kept` the edit replaced (an entry edited, moved or deleted), none of them can
// stand in a shared list, which are then not read at all.
void giveUids(QList<VaultCategory>& categories, const QList<VaultCategory>& kept = {})
{
    QHash<const VaultEntry*, qsizetype> keptLists;
    for (const VaultCategory& category : kept) {
        if (!category.entries.isEmpty())
            keptLists.insert(category.entries.constData(), category.entries.size());
    }
    // A list shared twice (an edit that copied a category) counts as kept once.
    QList<bool> isKept(categories.size(), false);
    QSet<quint64> others;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const QList<VaultEntry>& entries = std::as_const(categories).at(c).entries;
        const auto keptList = keptLists.constFind(entries.constData());
        isKept[c] = keptList != keptLists.cend() && *keptList == entries.size();
        if (isKept[c]) {
            keptLists.erase(keptList);
            continue;
        }
        for (const VaultEntry& entry : entries) {
            if (entry.uid() != 0)
                others.insert(entry.uid());
        }
    }
    // What is left of `kept` are the lists the edit replaced.
    QSet<quint64> replaced;
    for (auto list = keptLists.cbegin(); list != keptLists.cend(); ++list) {
        for (qsizetype e = 0; e < list.value(); ++e)
            replaced.insert(list.key()[e].uid());
    }
    const bool othersOnlyReplaced = replaced.contains(others);
    // Only the uids entries came with can repeat: a fresh one was never given before. An import
    // of a million entries then needs no set of a million uids.
    QSet<quint64> seen;
    seen.reserve(others.size());
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const QList<VaultEntry>& entries = std::as_const(categories).at(c).entries;
        if (isKept[c] && othersOnlyReplaced)
            continue;
        for (qsizetype e = 0; e < entries.size(); ++e) {
            const quint64 uid = entries.at(e).uid();
            if (uid != 0 && !seen.contains(uid)) {
                if (others.contains(uid))
                    seen.insert(uid);
                continue;
            }
            categories[c].entries[e].setUid(VaultRepository::newUid());
        }
    }
}

// The entries of a category read anew take the uids of the same entries in `before`, what the
// category of that name held in this process: each entry another writer left as it was, and each
// whose title is the only one of its kind there both before and after (another writer changed its
// other members). The others are left without one.
void keepUidsWithin(QList<VaultEntry>& entries, const QList<VaultEntry>& before)
{
    if (entries == before) {
        for (qsizetype e = 0; e < entries.size(); ++e)
            entries[e].setUid(before.at(e).uid());
        return;
    }
    QHash<QString, QList<qsizetype>> beforeByTitle;
    for (qsizetype e = 0; e < before.size(); ++e)
        beforeByTitle[before.at(e).title()].append(e);
    QHash<QString, int> titleCounts;
    for (const VaultEntry& entry : std::as_const(entries))
        ++titleCounts[entry.title()];
    QList<bool> taken(before.size(), false);
    for (VaultEntry& entry : entries) {
        const QString title = entry.title();
        const QList<qsizetype> candidates = beforeByTitle.value(title);
        const auto same = std::find_if(candidates.cbegin(), candidates.cend(), [&](qsizetype candidate) {
            return !taken.at(candidate) && before.at(candidate) == entry;
        });
        qsizetype match = same != candidates.cend() ? *same : -1;
        if (match < 0 && candidates.size() == 1 && titleCounts.value(title) == 1 && !taken.at(candidates.first()))
            match = candidates.first();
        if (match >= 0) {
            taken[match] = true;
            entry.setUid(before.at(match).uid());
        }
    }
}

} // namespace

VaultRepository& VaultRepository::instance()
{
    static VaultRepository repository;
    return repository;
}

VaultRepository::VaultRepository()
{
    // A lock by hand forgets the key as it is announced: a write still on its way lands first.
    LockService::setBeforeKeyForgotten([this] { finishWrites(); });
}

quint64 VaultRepository::newUid()
{
    return ++g_lastUid;
}

const VaultDocument& VaultRepository::document()
{
    refresh();
    return m_document;
}

std::variant<VaultDocument, VaultRepository::WriteResult>
VaultRepository::edited(quint64 baseRevision, const Edit& edit, const Alongside& alongside)
{
    refresh();
    if (m_document.isUnreadable())
        return storeAlone(alongside, WriteResult::Unreadable);
    if (baseRevision != m_revision) {
        qCDebug(lcVaultRepository).noquote()
            << QStringLiteral("write based on revision %1 applied to revision %2").arg(baseRevision).arg(m_revision);
    }
    VaultDocument next = m_document;
    if (!edit(next))
        return storeAlone(alongside, WriteResult::Unchanged);
    return next;
}

VaultRepository::WriteResult VaultRepository::write(quint64 baseRevision, const Edit& edit, const Alongside& alongside)
{
    finishWrites();
    std::variant<VaultDocument, WriteResult> next = edited(baseRevision, edit, alongside);
    if (const WriteResult* answer = std::get_if<WriteResult>(&next))
        return *answer;
    return commit(std::get<VaultDocument>(std::move(next)),
                  alongside ? alongside() : QList<KeyValueStore::TextWrite>());
}

VaultRepository::WriteResult VaultRepository::save(quint64 baseRevision, VaultDocument document)
{
    finishWrites();
    refresh();
    if (m_document.isUnreadable())
        return WriteResult::Unreadable;
    if (baseRevision != m_revision) {
        qCWarning(lcVaultRepository).noquote()
            << QStringLiteral("save refused: based on revision %1, the vault is at revision %2")
                   .arg(baseRevision)
                   .arg(m_revision);
        return WriteResult::Stale;
    }
    return commit(std::move(document), {});
}

void VaultRepository::holdReading(quint64 revision, const QList<VaultCategory>& categories)
{
    if (revision == m_revision && !m_document.isUnreadable())
        m_document.categories() = categories;
}

void VaultRepository::refresh()
{
    if (!m_writes.isIdle()) {
        // The document here is ahead of the store until the writes in the background land; another
        // writer's change meanwhile refuses them, and the store is read once they have ended. A
        // store opened since (the facilities installed anew) holds none of them.
        if (Platform::keyValueStore().version().store == m_storeIdentity)
            return;
        finishWrites();
    }
    // The version is taken before the revision, so a write in between shows as a change next time.
    const KeyValueStore::Version version = Platform::keyValueStore().version();
    if (m_revision != 0 && version == m_storeVersion)
        return;
    // A write under another key changes the store but not this document, whose entries keep their
    // uids then. Another store (the facilities installed anew) counts its revisions from 0 too.
    if (m_revision != 0 && version.store == m_storeIdentity &&
        Platform::keyValueStore().keyRevision(VaultDocument::kStorageKey) == m_storedRevision) {
        m_storeVersion = version;
        return;
    }
    VaultDocument document = VaultDocument::load();
    m_storeVersion = version;
    m_storeIdentity = version.store;
    // The same document stored again by another writer is the one shown: its entries keep their uids.
    if (m_revision != 0 && document.state() == m_document.state() && document.categories() == m_document.categories()) {
        m_storedRevision = document.storedRevision();
        return;
    }
    adoptRead(std::move(document));
}

VaultRepository::WriteResult VaultRepository::commit(VaultDocument document,
                                                     const QList<KeyValueStore::TextWrite>& alongside)
{
    if (document.isUnreadable())
        return WriteResult::Unreadable;
    giveUids(document.categories(), m_document.categories());
    try {
        // Written only over the revision the repository last read or wrote: another connection (a
        // merge on the pool, another instance) may have stored a vault since, which this one would
        // otherwise replace without a trace.
        if (!document.saveReplacing(m_storedRevision, alongside)) {
            warnChangedMeanwhile();
            refresh();
            return WriteResult::Stale;
        }
    } catch (const PlatformError& error) {
        qCWarning(lcVaultRepository).noquote()
            << QStringLiteral("the store refused the vault: ") + QString::fromUtf8(error.what());
        return WriteResult::WriteFailed;
    }
    m_storedRevision = document.storedRevision();
    m_storeVersion.reset();
    m_document = std::move(document);
    ++m_revision;
    emit changed(m_revision);
    return WriteResult::Written;
}

VaultRepository::WriteResult VaultRepository::writeInBackground(quint64 baseRevision, const Edit& edit,
                                                                const Alongside& alongside, const Landed& landed)
{
    std::variant<VaultDocument, WriteResult> made = edited(baseRevision, edit, alongside);
    if (const WriteResult* answer = std::get_if<WriteResult>(&made))
        return *answer;
    VaultDocument next = std::get<VaultDocument>(std::move(made));
    giveUids(next.categories(), m_document.categories());
    QList<HeldText> held;
    for (const KeyValueStore::TextWrite& text : alongside ? alongside() : QList<KeyValueStore::TextWrite>())
        held.append({text.key, text.utf8.toByteArray(), text.basedOn});

    if (m_writes.isIdle())
        m_storedDocument = m_document;
    m_document = next;
    ++m_revision;
    // A write that waits has not read the store yet: it takes this change along, and the store gets
    // one document where it would have got one for each change made meanwhile. One that built on a
    // failed write stores nothing, so a change made since starts a write of its own.
    if (m_waiting && m_waiting->generation == m_writeGeneration && canJoin(*m_waiting, held)) {
        m_pendingAlongside += m_waiting->alongside.isEmpty() && !held.isEmpty() ? 1 : 0;
        m_waiting->document = std::move(next);
        m_waiting->alongside.append(held);
        m_waiting->landed.append(landed);
    } else {
        m_pendingAlongside += held.isEmpty() ? 0 : 1;
        auto queued = std::make_shared<QueuedWrite>(QueuedWrite{std::move(next), held, {landed}, m_writeGeneration});
        m_waiting = queued;
        m_writes.enqueue(
            [this, queued] {
                if (m_waiting == queued)
                    m_waiting.reset();
                return startWrite(*queued);
            },
            [this, queued](const Stored& stored) { writeEnded(stored, *queued); });
    }
    emit changed(m_revision);
    return WriteResult::Written;
}

bool VaultRepository::canJoin(const QueuedWrite& waiting, const QList<HeldText>& alongside)
{
    return std::none_of(alongside.cbegin(), alongside.cend(), [&](const HeldText& text) {
        return std::any_of(waiting.alongside.cbegin(), waiting.alongside.cend(),
                           [&](const HeldText& queued) { return queued.key == text.key; });
    });
}

std::function<VaultRepository::Stored()> VaultRepository::startWrite(const QueuedWrite& write)
{
    if (write.generation != m_writeGeneration)
        return [] { return Stored{WriteResult::Stale, false}; };
    std::shared_ptr<KeyValueStore> connection;
    try {
        connection = Platform::keyValueStore().openAnother();
    } catch (const PlatformError& error) {
        qCWarning(lcVaultRepository).noquote()
            << QStringLiteral("the store cannot be opened for the write: ") + QString::fromUtf8(error.what());
        return [] { return Stored{WriteResult::WriteFailed, false}; };
    }
    // Based on what the writes before it left, which have all landed by now.
    const Basis basis{m_revision, m_storedRevision};
    return [connection, document = write.document, alongside = write.alongside, basis] {
        try {
            const Sealed sealed{basis, document, document.toUtf8Text()};
            QList<KeyValueStore::TextWrite> texts;
            for (const HeldText& text : alongside)
                texts.append({text.key, text.utf8, text.basedOn});
            return store(*connection, sealed, texts);
        } catch (const std::exception& error) {
            qCWarning(lcVaultRepository).noquote()
                << QStringLiteral("the vault could not be written: ") + QString::fromUtf8(error.what());
            return Stored{WriteResult::WriteFailed, false};
        }
    };
}

void VaultRepository::writeEnded(const Stored& stored, const QueuedWrite& write)
{
    m_pendingAlongside -= write.alongside.isEmpty() ? 0 : 1;
    WriteResult result = stored.result;
    if (write.generation != m_writeGeneration) {
        // Built on a write that failed: nothing of it was stored.
        result = WriteResult::Stale;
    } else if (result == WriteResult::Written) {
        ++m_storedRevision;
        m_storedDocument = write.document;
        m_storeVersion.reset();
    } else {
        ++m_writeGeneration;
        m_document = m_storedDocument;
        m_storeVersion.reset();
        ++m_revision;
        emit changed(m_revision);
    }
    if (m_writes.isIdle()) {
        m_storedDocument = {};
        try {
            // Reads what another writer stored, when that is why the write was refused.
            refresh();
        } catch (const PlatformError& error) {
            qCWarning(lcVaultRepository).noquote()
                << QStringLiteral("the store could not be read after a write: ") + QString::fromUtf8(error.what());
        }
    }
    for (const Landed& landed : write.landed) {
        if (landed)
            landed(result);
    }
}

void VaultRepository::finishWrites()
{
    m_writes.finish();
}

VaultRepository::WriteResult VaultRepository::storeAlone(const Alongside& alongside, WriteResult answer)
{
    const QList<KeyValueStore::TextWrite> writes = alongside ? alongside() : QList<KeyValueStore::TextWrite>();
    if (writes.isEmpty())
        return answer;
    try {
        if (!Platform::keyValueStore().replaceTexts(writes)) {
            warnChangedMeanwhile();
            return WriteResult::Stale;
        }
    } catch (const PlatformError& error) {
        qCWarning(lcVaultRepository).noquote()
            << QStringLiteral("the store refused a document stored with the vault: ") + QString::fromUtf8(error.what());
        return WriteResult::WriteFailed;
    }
    return answer;
}

void VaultRepository::adoptRead(VaultDocument document)
{
    // An edit typed into an entry while another writer stored the vault still finds its entry,
    // wherever that writer left it.
    QHash<QString, const VaultCategory*> before;
    for (const VaultCategory& category : std::as_const(m_document).categories())
        before.insert(category.name, &category);
    for (VaultCategory& category : document.categories()) {
        if (const VaultCategory* held = before.take(category.name))
            keepUidsWithin(category.entries, held->entries);
        for (VaultEntry& entry : category.entries) {
            if (entry.uid() == 0)
                entry.setUid(newUid());
        }
    }
    m_storedRevision = document.storedRevision();
    m_document = std::move(document);
    ++m_revision;
    emit changed(m_revision);
}

VaultRepository::Basis VaultRepository::basis()
{
    finishWrites();
    refresh();
    return Basis{m_revision, m_storedRevision};
}

VaultRepository::Sealed VaultRepository::seal(VaultDocument document, Basis basis)
{
    giveUids(document.categories());
    QByteArray text = document.toUtf8Text();
    return Sealed{std::move(basis), std::move(document), std::move(text)};
}

VaultRepository::Stored VaultRepository::store(KeyValueStore& store, const Sealed& sealed,
                                               const QList<KeyValueStore::TextWrite>& alongside)
{
    Stored stored;
    try {
        QList<KeyValueStore::TextWrite> writes{{VaultDocument::kStorageKey, sealed.text, sealed.basis.storedRevision}};
        writes.append(alongside);
        const bool written = store.replaceTexts(writes);
        stored.result = written ? WriteResult::Written : WriteResult::Stale;
        if (!written) {
            qCWarning(lcVaultRepository).noquote()
                << QStringLiteral("save refused: the stored documents changed since revision %1")
                       .arg(sealed.basis.revision);
        }
    } catch (const PlatformError& error) {
        qCWarning(lcVaultRepository).noquote()
            << QStringLiteral("the store refused the vault: ") + QString::fromUtf8(error.what());
        stored.result = WriteResult::WriteFailed;
    }
    return stored;
}

VaultRepository::Stored VaultRepository::storeWithoutHolding(KeyValueStore& store, Sealed& sealed,
                                                             const QList<KeyValueStore::TextWrite>& alongside)
{
    QList<quint64> uids;
    for (const VaultCategory& category : std::as_const(sealed.document.categories())) {
        for (const VaultEntry& entry : category.entries)
            uids.append(entry.uid());
    }
    // Entries this large take blocks of their own from the system, which go back to it when freed:
    // letting such a vault go would save nothing, and reading it back would hold each long text
    // twice more in the JSON parser.
    constexpr qsizetype kLargeEntryBytes = 1024 * 1024;
    if (uids.isEmpty() || sealed.text.size() / uids.size() >= kLargeEntryBytes) {
        Stored stored = VaultRepository::store(store, sealed, alongside);
        sealed.text = {};
        stored.documentKept = stored.result == WriteResult::Written;
        return stored;
    }
    sealed.document.categories() = {};
#ifdef __GLIBC__
    // The entries' blocks are small, so the C library keeps their pages once they are freed, and
    // the store's copy of the text would come on top of them.
    malloc_trim(0);
#endif
    Stored stored = VaultRepository::store(store, sealed, alongside);
    std::optional<QList<VaultCategory>> written;
    if (stored.result == WriteResult::Written) {
        written = VaultUtf8Reader::read(sealed.text);
        if (!written)
            qCWarning(lcVaultRepository).noquote() << QStringLiteral("the written vault could not be read back");
    }
    sealed.text = {};
    if (!written) {
        stored.documentKept = false;
        return stored;
    }
    // In the order they were written, so each entry takes its uid back.
    qsizetype next = 0;
    for (VaultCategory& category : *written) {
        for (VaultEntry& entry : category.entries)
            entry.setUid(next < uids.size() ? uids.at(next++) : newUid());
    }
    sealed.document.categories() = std::move(*written);
    return stored;
}

void VaultRepository::adopt(Sealed sealed)
{
    if (sealed.basis.revision != m_revision)
        return;
    m_document = std::move(sealed.document);
    m_storedRevision = sealed.basis.storedRevision + 1;
    m_storeVersion.reset();
    ++m_revision;
    emit changed(m_revision);
}
