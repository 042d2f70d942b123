#pragma once

#include "core/links/vault_entry_operations.h"

#include <QString>

// A password change that waits for the user's yes, its password sealed: a question set aside holds
// nothing that opens without the vault key.
struct PasswordQuestion
{
    quint64 uid = 0;
    // The entry's category and title when it was asked: a merge (a sync, an import) that brings
    // the peer's copy of the entry, the vault read anew, or the next run, after a quit, names the
    // entry afresh but keeps these.
    QString category;
    QString title;
    // Without the password.
    VaultEntryChange change;
    QString sealed;
    QString now;
};
