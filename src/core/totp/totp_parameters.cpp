#include "core/totp/totp_parameters.h"

TotpParameters::Algorithm TotpParameters::algorithmOf(QStringView name)
{
    // Upper-casing, which the names are compared under, never makes or removes a digit, so the
    // search runs on the name as it is, skipping "-" and "_" without building a copy: the name is
    // read for every code computed.
    bool has256 = false;
    bool has512 = false;
    QChar beforeLast;
    QChar last;
    for (const QChar character : name) {
        if (character == u'-' || character == u'_')
            continue;
        has256 = has256 || (beforeLast == u'2' && last == u'5' && character == u'6');
        has512 = has512 || (beforeLast == u'5' && last == u'1' && character == u'2');
        beforeLast = last;
        last = character;
    }
    if (has256)
        return Algorithm::Sha256;
    return has512 ? Algorithm::Sha512 : Algorithm::Sha1;
}

const QString& TotpParameters::nameOf(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::Sha256:
        return kSha256;
    case Algorithm::Sha512:
        return kSha512;
    case Algorithm::Sha1:
        break;
    }
    return kSha1;
}

QString TotpParameters::normalizedAlgorithm(QStringView name)
{
    return nameOf(algorithmOf(name));
}
