#pragma once

#include <QString>
#include <QStringView>

// How an authenticator account computes its codes: the hash function by its stored name, the
// number of digits and the period, with the defaults that an account, a draft, a link and a stored
// document without them take.
struct TotpParameters
{
    enum class Algorithm { Sha1, Sha256, Sha512 };

    inline static const QString kSha1 = QStringLiteral("SHA1");
    inline static const QString kSha256 = QStringLiteral("SHA256");
    inline static const QString kSha512 = QStringLiteral("SHA512");
    inline static const QString kDefaultAlgorithm = kSha1;
    static constexpr int kDefaultDigits = 6;
    static constexpr int kDefaultPeriod = 30;

    // "-" and "_" are ignored; a name containing "256" means SHA-256, else one containing "512"
    // SHA-512, anything else (the empty name too) SHA-1.
    static Algorithm algorithmOf(QStringView name);
    // "SHA1", "SHA256" or "SHA512".
    static const QString& nameOf(Algorithm algorithm);
    // nameOf(algorithmOf(name)).
    static QString normalizedAlgorithm(QStringView name);
};
