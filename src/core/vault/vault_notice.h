#pragma once

#include <QString>

// What a vault operation has to tell the user: a message key of the catalogue, the text of its
// one parameter where the message has one, and the tone of the snack bar that shows it.
struct VaultNotice
{
    enum class Tone {
        Plain,
        // Something the user asked for failed (red).
        Error,
        // The vault shows data that is not being saved (orange).
        Warning,
    };

    // Edits are kept in memory only: the stored vault cannot be read, and nothing is written over it.
    inline static const QString kNotSavedKey = QStringLiteral("vaultUnreadableNotSaved");
    // A change could not be written; the vault shows what is stored.
    inline static const QString kSaveFailedKey = QStringLiteral("vaultSaveFailed");

    QString messageKey;
    QString argument{};
    Tone tone = Tone::Plain;

    friend bool operator==(const VaultNotice&, const VaultNotice&) = default;
};
