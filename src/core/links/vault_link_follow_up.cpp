#include "core/links/vault_link_follow_up.h"

#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcVaultLinks, "quillbox.vault.links")

namespace {

template <typename Call> void logged(const char* operation, Call&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        qCWarning(lcVaultLinks).noquote()
            << QStringLiteral("%1 failed: %2").arg(QLatin1StringView(operation), QString::fromUtf8(error.what()));
    }
}

} // namespace

void VaultLinkFollowUp::entryRenamedOrMoved(const VaultEntryRef& from, const VaultEntryRef& to)
{
    if (from.title.isEmpty())
        return;
    logged("TotpStore.updateVaultLinkTarget", [&] { TotpStore::updateVaultLinkTarget(from, to); });
}

void VaultLinkFollowUp::entryDeleted(const QString& category, const VaultEntry& entry)
{
    logged("TotpStore.unlink", [&] {
        const QString id = entry.totpId();
        if (!id.isEmpty()) {
            TotpStore::unlink(id);
            return;
        }
        if (entry.title().isEmpty())
            return;
        if (const std::optional<TotpItem> account = TotpStore::findByVaultLink(category, entry.title()))
            TotpStore::unlink(account->id);
    });
}
