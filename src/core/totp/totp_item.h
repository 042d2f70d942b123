#pragma once

#include "core/totp/totp_parameters.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// An authenticator account: what computes the one-time codes of one service, and optionally the
// vault entry it is linked to. Stored as one object of the accounts document `vault_totp`, every
// member a text.
struct TotpItem
{
    // A random version 4 UUID, lower-case 8-4-4-4-12 text.
    QString id;
    QString label;
    QString issuer;
    // The Base32 secret, encrypted under the vault key.
    QString encryptedSecret;
    // One of TotpParameters' algorithm names.
    QString algorithm = TotpParameters::kDefaultAlgorithm;
    int digits = TotpParameters::kDefaultDigits;
    int period = TotpParameters::kDefaultPeriod;
    // The linked vault entry: its category and title. Written only when set.
    std::optional<QString> linkedCategory;
    std::optional<QString> linkedTitle;
    // Time of the last change, the documents' time stamp text.
    QString updatedTime;

    // Both link fields set and non-empty.
    bool isLinked() const;
    // Linked to exactly that category and title.
    bool isLinkedTo(const QString& category, const QString& title) const;
    void setLink(const QString& category, const QString& title);
    void clearLink();

    // "issuer (label)", else whichever of the two is non-empty, else "TOTP".
    QString displayName() const;

    // Members in the stored order: id, label, issuer, encryptedSecret, algorithm, digits, period,
    // linkedCategory and linkedTitle when set, updatedTime; numbers as decimal text.
    nlohmann::ordered_json toMap() const;
    // Lenient, as older and other-device documents differ: every member is read through its text
    // form (a number too); absent members take the defaults, with the clock's current time for
    // `updatedTime`; digits and period that are not decimal integers take 6 and 30; the algorithm
    // is normalised; an empty link field counts as unset. `object` must be a JSON object.
    static TotpItem fromMap(const nlohmann::ordered_json& object);

    friend bool operator==(const TotpItem&, const TotpItem&) = default;
};
