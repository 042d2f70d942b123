#pragma once

#include "core/crypto/secret_buffer.h"
#include "core/totp/totp_account_draft.h"
#include "core/totp/totp_import_result.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Time-based one-time codes (RFC 6238 over the dynamic truncation of RFC 4226), Base32 secrets,
// and the parsing of pasted, loaded or scanned text into account drafts: "otpauth://" links,
// bare Base32 secrets and "otpauth-migration://" export links.
//
// Input that cannot be used throws FormatError with a fixed English text; screens show their own
// localized message instead. No operation keeps state, and none logs a secret or a link.
class TotpService
{
public:
    // The code for the current time of the clock facility: exactly `digits` characters, padded
    // with "0" on the left. A period below 1 counts as 30 and digits of 0 or less as 6. Digits
    // above 18 throw FormatError "Unsupported number of digits": 10 to that power no longer fits a
    // 64-bit integer. `secret` is Base32 text; a caller holding it as decrypted bytes passes a
    // QLatin1StringView over them, so that no copy of the secret outlives the call.
    // `algorithm` maps to SHA-1, SHA-256 or SHA-512 as TotpParameters::algorithmOf() reads it.
    static QString generateCode(QAnyStringView secret, QStringView algorithm, int digits, int period);
    // generateCode() at the given number of seconds since the Unix epoch.
    static QString generateCodeAt(QAnyStringView secret, QStringView algorithm, int digits, int period,
                                  qint64 unixSeconds);
    // Seconds until the current code expires, from 1 to the period (a period below 1 counts as 30).
    static int remainingSeconds(int period);
    // remainingSeconds() at the given number of seconds since the Unix epoch.
    static int remainingSecondsAt(int period, qint64 unixSeconds);

    // See Base32: lenient about case, spaces, dashes and "=".
    static SecretBuffer decodeBase32(QAnyStringView text);
    static QString encodeBase32(QByteArrayView bytes);
    static bool isValidBase32(QAnyStringView text);
    // 20 random bytes from the system's secure generator as 32 Base32 characters.
    static QString generateSecret();

    // One "otpauth://totp/..." or "otpauth://hotp/..." link, or a bare Base32 secret.
    static TotpAccountDraft parseOtpAuthUri(const QString& text);
    // A pasted text, a text file or a scanned code. The first "otpauth-migration://" link wins over
    // everything else; otherwise every "otpauth://" link in order, otherwise a bare secret. Any
    // link that fails fails the whole text. Counter-based accounts are counted, not returned.
    static TotpImportResult parseImportText(const QString& text);
    // One "otpauth-migration://offline?data=..." link; counter-based accounts included.
    static QList<TotpAccountDraft> parseGoogleMigrationUri(const QString& text);

    // The text after the last ".", lower case; empty when there is no "." or it ends the name.
    static QString fileExtension(const QString& fileName);
    // Decided by the name alone: png, jpg, jpeg, gif, webp, bmp, heic, heif.
    static bool isImportImageFileName(const QString& fileName);
};
