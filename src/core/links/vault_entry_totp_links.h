#pragma once

#include "core/links/vault_tab_state.h"
#include "core/totp/totp_item.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// The vault tab's side of the links between entries and authenticator accounts: open the linked
// account, attach an existing account or link one created for the entry, and copy the current
// code. The links themselves are written by TotpStore; the tab reloads afterwards.
class VaultEntryTotpLinks
{
public:
    enum class Choice { Attach, Create };

    // What the screen does while an operation waits. Each step calls its continuation once, or
    // never when the page went away.
    struct Steps
    {
        // Shows the linked account: on the authenticator tab (then `closed` at once) or on a pushed
        // authenticator page (then `closed` when it is closed).
        std::function<void(const QString& totpId, const std::function<void()>& closed)> openAuthenticator;
        // The choice sheet; none when it was dismissed.
        std::function<void(const std::function<void(std::optional<Choice>)>& chosen)> chooseLinkAction;
        // The account picker over these accounts; none when it was dismissed.
        std::function<void(const QList<TotpItem>& accounts,
                           const std::function<void(std::optional<QString> id)>& picked)>
            pickAccount;
        // Pushes the authenticator page, where the user may add an account.
        std::function<void(const std::function<void()>& closed)> createAccount;
    };

    explicit VaultEntryTotpLinks(VaultTabState& state) : m_state(&state) {}

    // The entry's authenticator button: opens its account when it is linked, else offers to attach
    // one or to create one and link it. Create & link links only an account that was added while
    // the authenticator page was open.
    void manageEntryTotp(quint64 uid, const Steps& steps);
    // Copies the linked account's current code with the clipboard's 30-second wipe.
    void copyEntryTotpCode(quint64 uid);

    // The picker's list for its search text: every account without terms, else those whose issuer
    // or label holds each term, letter case aside.
    static QList<TotpItem> filterAccounts(const QList<TotpItem>& accounts, const QString& query);

private:
    QPointer<VaultTabState> m_state;
};
