#pragma once

#include "core/vault/vault_document.h"

#include <QByteArrayView>
#include <QList>
#include <optional>

// Reads a vault text in UTF-8, as the store keeps it, into categories, by the same rule as
// VaultTextReader: an object of arrays of objects of strings, a name that occurs twice keeping its
// first place and its last value. Any bytes read as VaultTextReader reads the text the store makes
// of them, bytes that are not UTF-8 and byte-order marks included. It serves a large vault that was
// just written, read back from its text rather than held beside it while the store takes its copy.
namespace VaultUtf8Reader {

// None when the text is not JSON or not of that form.
std::optional<QList<VaultCategory>> read(QByteArrayView utf8);

} // namespace VaultUtf8Reader
