#pragma once

#include "core/links/vault_entry_operations.h"

#include <QString>
#include <optional>

// A change of an entry that waits for the user's word, its password sealed: a question set aside
// holds nothing that opens without the vault key.
struct EntryQuestion
{
    enum class Asking {
        // A password typed over a stored one waits for the user's yes.
        PasswordChange,
        // The store refused the change after it was taken, while it may not have been seen told:
        // whether to save it again.
        SaveAgain,
    };

    Asking asking = Asking::PasswordChange;
    quint64 uid = 0;
    // The entry's category and title when it was asked: a merge (a sync, an import) that brings
    // the peer's copy of the entry, the vault read anew, or the next run, after a quit, names the
    // entry afresh but keeps these.
    QString category{};
    QString title{};
    // Without the password.
    VaultEntryChange change{};
    std::optional<QString> sealed{};
    QString now{};
    // The text the store keeps the question as since an earlier run, which leaves the store once
    // the question is answered; empty while the store does not hold it.
    QString keptAs{};
};
