#pragma once

#include "core/totp/totp_store.h"

#include <QList>
#include <QString>

// The vault entries an authenticator account can be linked to, as the picker offers them.
namespace VaultEntryChoices {

// Every titled entry of the vault document's text, in document order: members whose value is a
// list, their elements that are objects, titles in their text form. Text that is not a JSON object
// gives none.
QList<VaultEntryRef> fromVaultText(const QString& text);
// By category, then title, each compared lower-cased.
void sort(QList<VaultEntryRef>& choices);
// Those whose category or title holds the trimmed query, case aside; all for an empty query.
QList<VaultEntryRef> matching(const QList<VaultEntryRef>& choices, const QString& query);

} // namespace VaultEntryChoices
