/*
 * Links a vault entry to an authenticator account and copies that account's current code.
 * manageEntryTotp opens the linked account when the entry has one; otherwise, unless the vault
 * failed to load, it lets the user attach an existing account or create a new one, all through the
 * callbacks in Steps. Every continuation holds the tab only through a QPointer and does nothing
 * once the tab is gone. Each link is written by linkAccount, which finds the entry again by uid
 * and then reloads the tab. filterAccounts narrows the account picker by its search text.
 */
#include "core/links/vault_entry_totp_links.h"

#include "core/clipboard/clipboard_service.h"
#include "core/search/quick_search_query.h"
#include "core/totp/totp_store.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcVaultTotp, "quillbox.vault.totp")

namespace {

// Links the account to the entry where it stands now, found again by uid; a gone entry links
// nothing. The tab reloads either way, as the link writes changed the stored documents.
void linkAccount(const QPointer<VaultTabState>& state, quint64 uid, const QString& id)
{
    // The place is looked up afresh because the categories may have been replaced while the user
    // was picking.
    const std::optional<VaultTabState::EntryPlace> place = VaultTabState::findEntry(state->categories(), uid);
    if (place) {
        // Copies: the link writes replace the categories the tab shows.
        const QString category = state->categories().at(place->category).name;
        const QString title = state->categories().at(place->category).entries.at(place->index).title();
        try {
            TotpStore::linkToVault(category, title, id);
        } catch (const std::exception& error) {
            qCWarning(lcVaultTotp).noquote()
                << QStringLiteral("TotpStore.linkToVault failed: ") + QString::fromUtf8(error.what());
            state->tell({VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error});
        }
    }
    state->load();
}

QSet<QString> idsOf(const QList<TotpItem>& accounts)
{
    QSet<QString> ids;
    for (const TotpItem& account : accounts)
        ids.insert(account.id);
    return ids;
}

void attach(const QPointer<VaultTabState>& state, quint64 uid, const VaultEntryTotpLinks::Steps& steps)
{
    const QList<TotpItem> accounts = TotpStore::loadAll();
    // With no accounts the picker is never shown, and the user is told instead.
    if (accounts.isEmpty()) {
        state->tell({QStringLiteral("totpEmptyTitle")});
        return;
    }
    steps.pickAccount(accounts, [state, uid](std::optional<QString> id) {
        if (state && id)
            linkAccount(state, uid, *id);
    });
}

void createAndLink(const QPointer<VaultTabState>& state, quint64 uid, const VaultEntryTotpLinks::Steps& steps)
{
    // The ids from before creation are captured by value, so the continuation can tell the new
    // account apart. For example, with {a, b} before and {a, b, c} after, only c is linked.
    const QSet<QString> before = idsOf(TotpStore::loadAll());
    steps.createAccount([state, uid, before] {
        if (!state)
            return;
        // Only an account the user added on the page is linked: the most recently updated one
        // might belong to anything.
        for (const TotpItem& account : TotpStore::loadAll()) {
            if (before.contains(account.id))
                continue;
            // An account that is already linked is left alone, and the loop still returns, so at
            // most one account is linked.
            if (!account.isLinked())
                linkAccount(state, uid, account.id);
            return;
        }
    });
}

} // namespace

void VaultEntryTotpLinks::manageEntryTotp(quint64 uid, const Steps& steps)
{
    const VaultEntry* entry = m_state->entry(uid);
    if (!entry)
        return;
    // An empty id means the entry has no link yet.
    const QString totpId = entry->totpId();
    if (!totpId.isEmpty()) {
        steps.openAuthenticator(totpId, [state = m_state] {
            if (state)
                state->load();
        });
        return;
    }
    // Sample data stands in for a vault that cannot be read: no account is linked to it.
    if (m_state->loadFailed()) {
        m_state->tell({VaultNotice::kNotSavedKey, QString(), VaultNotice::Tone::Warning});
        return;
    }
    // `steps` is captured by value so that attach and createAndLink can still call it from inside
    // this continuation.
    steps.chooseLinkAction([state = m_state, uid, steps](std::optional<Choice> choice) {
        if (!state || !choice)
            return;
        if (*choice == Choice::Attach)
            attach(state, uid, steps);
        else
            createAndLink(state, uid, steps);
    });
}

void VaultEntryTotpLinks::copyEntryTotpCode(quint64 uid)
{
    const VaultEntry* entry = m_state->entry(uid);
    if (!entry)
        return;
    try {
        const std::optional<QString> code = TotpStore::currentCodeFromVaultFields(entry->totpId());
        // A missing or empty code copies nothing and tells nothing.
        if (!code || code->isEmpty())
            return;
        ClipboardService::copyPassword(*code);
        m_state->tell({QStringLiteral("totpCodeCopied")});
    } catch (const std::exception& error) {
        m_state->tell(
            {QStringLiteral("vaultDecryptPasswordError"), QString::fromUtf8(error.what()), VaultNotice::Tone::Error});
    }
}

QList<TotpItem> VaultEntryTotpLinks::filterAccounts(const QList<TotpItem>& accounts, const QString& query)
{
    const QStringList terms = QuickSearchQuery::tokenize(query.trimmed());
    // A query that is blank after trimming returns every account unchanged.
    if (terms.isEmpty())
        return accounts;
    return QuickSearchQuery::filterProgressive(accounts, terms, [](const TotpItem& account, const QString& term) {
        // A term matches when the lowered issuer or the lowered label contains it.
        return account.issuer.toLower().contains(term) || account.label.toLower().contains(term);
    });
}
