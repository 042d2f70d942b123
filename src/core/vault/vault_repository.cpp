#include "core/vault/vault_repository.h"

#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcVaultRepository, "quillbox.vault.repository", QtInfoMsg)

namespace {

std::optional<QString> storedText()
{
    return Platform::keyValueStore().string(VaultDocument::kStorageKey);
}

quint64 g_lastUid = 0;

// Gives a uid to every entry that has none or shares one with an entry before it (an edit that
// copied an entry), so a uid names exactly one entry. Entries that already have their own uid are
// left untouched, which keeps the lists they sit in shared with the previous revision.
void giveUids(QList<VaultCategory>& categories)
{
    qsizetype entryCount = 0;
    for (const VaultCategory& category : std::as_const(categories))
        entryCount += category.entries.size();
    QSet<quint64> seen;
    seen.reserve(entryCount);
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const QList<VaultEntry>& entries = std::as_const(categories).at(c).entries;
        for (qsizetype e = 0; e < entries.size(); ++e) {
            const quint64 uid = entries.at(e).uid();
            if (uid != 0 && !seen.contains(uid)) {
                seen.insert(uid);
                continue;
            }
            const quint64 fresh = VaultRepository::newUid();
            categories[c].entries[e].setUid(fresh);
            seen.insert(fresh);
        }
    }
}

} // namespace

VaultRepository& VaultRepository::instance()
{
    static VaultRepository repository;
    return repository;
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

VaultRepository::WriteResult VaultRepository::write(quint64 baseRevision, const Edit& edit)
{
    refresh();
    if (m_document.isUnreadable())
        return WriteResult::Unreadable;
    if (baseRevision != m_revision) {
        qCDebug(lcVaultRepository).noquote()
            << QStringLiteral("write based on revision %1 applied to revision %2").arg(baseRevision).arg(m_revision);
    }
    VaultDocument next = m_document;
    if (!edit(next))
        return WriteResult::Unchanged;
    return commit(std::move(next));
}

VaultRepository::WriteResult VaultRepository::save(quint64 baseRevision, VaultDocument document)
{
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
    return commit(std::move(document));
}

void VaultRepository::refresh()
{
    // The version is taken before the text, so a write in between shows as a change next time.
    const KeyValueStore::Version version = Platform::keyValueStore().version();
    if (m_revision != 0 && version == m_storeVersion)
        return;
    std::optional<QString> text = storedText();
    // A write under another key changes the store but not this document, whose entries keep their
    // uids then.
    if (m_revision != 0 && text == m_storedText) {
        m_storeVersion = version;
        return;
    }
    VaultDocument document = VaultDocument::load();
    m_storeVersion = version;
    adopt(std::move(document), std::move(text));
}

VaultRepository::WriteResult VaultRepository::commit(VaultDocument document)
{
    giveUids(document.categories());
    try {
        if (!document.save())
            return WriteResult::Unreadable;
    } catch (const PlatformError& error) {
        qCWarning(lcVaultRepository).noquote()
            << QStringLiteral("the store refused the vault: ") + QString::fromUtf8(error.what());
        return WriteResult::WriteFailed;
    }
    // Read back rather than encoded a second time: the next refresh compares against exactly what
    // the store holds.
    const KeyValueStore::Version version = Platform::keyValueStore().version();
    m_storedText = storedText();
    m_storeVersion = version;
    m_document = std::move(document);
    ++m_revision;
    emit changed(m_revision);
    return WriteResult::Written;
}

void VaultRepository::adopt(VaultDocument document, std::optional<QString> text)
{
    for (VaultCategory& category : document.categories()) {
        for (VaultEntry& entry : category.entries)
            entry.setUid(newUid());
    }
    m_document = std::move(document);
    m_storedText = std::move(text);
    ++m_revision;
    emit changed(m_revision);
}
