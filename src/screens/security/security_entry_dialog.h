#pragma once

#include "core/links/vault_entry_operations.h"
#include "core/links/vault_tab_state.h"
#include "core/security/security_analysis.h"
#include "ui/dialogs/dialog_card.h"

class VaultEntryItem;

// Edits or deletes the vault entry a security issue names, in the vault tab's entry row. It works
// through the vault repository like the vault tab, so limits, the password confirmation, duplicate
// titles and the authenticator links are kept the same way. Close first lets a field that is being
// edited save and waits for that save before the dialog goes.
class SecurityEntryDialog : public DialogCard
{
    Q_OBJECT

public:
    // Opens the dialog over `page`, or shows why it cannot ("Could not load vault data", "Could not
    // find category", "Could not find entry") and answers null.
    static SecurityEntryDialog* open(QWidget* page, const PasswordIssue& issue);

protected:
    void handleDismissRequest() override { closeWhenSettled(); }

private:
    SecurityEntryDialog(QWidget* parent, quint64 uid);

    void showEntry();
    void closeWhenSettled();

    VaultTabState m_state;
    VaultEntryOperations m_operations;
    quint64 m_uid = 0;
    VaultEntryItem* m_row;
    bool m_closing = false;
};
