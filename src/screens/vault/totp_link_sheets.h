#pragma once

#include "core/links/vault_entry_totp_links.h"
#include "core/totp/totp_item.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

// The bottom sheets with which the vault tab links an entry to an authenticator account: the
// choice between attaching an existing account and creating one, and the picker of an account.
// Each answers once, with nothing when it was dismissed, and never when its page went away.
namespace TotpLinkSheets {

void chooseLinkAction(QWidget* page, const std::function<void(std::optional<VaultEntryTotpLinks::Choice>)>& chosen);
void pickAccount(QWidget* page, const QList<TotpItem>& accounts,
                 const std::function<void(std::optional<QString> id)>& picked);

} // namespace TotpLinkSheets
