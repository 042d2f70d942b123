/*
 * Computes time-based codes from a Base32 secret and the platform clock, and turns import text
 * into account drafts. parseImportText finds links with nextLink and sends each one to
 * parseOtpAuthUri, which passes links to parseKeyUri, or to parseGoogleMigrationUri, which decodes
 * the payload through migrationPayload and MigrationPayloadReader. collect then splits
 * counter-based drafts from the rest. generateCodeAt decodes the key, packs the period counter,
 * computes the HMAC and truncates it; the clock is the only outside state.
 */
#include "core/totp/totp_service.h"

#include "core/crypto/secure_bytes.h"
#include "core/crypto/stack_secret.h"
#include "core/text/format_error.h"
#include "core/text/text_trim.h"
#include "core/totp/base32.h"
#include "core/totp/link_uri.h"
#include "core/totp/migration_payload_reader.h"
#include "core/totp/otp_hmac.h"
#include "core/totp/totp_parameters.h"
#include "platform/clock.h"
#include "platform/platform.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <array>
#include <optional>

namespace {

constexpr int kMaxDigits = 18;
constexpr qsizetype kSecretBytes = 20;
constexpr std::size_t kStackKeyBytes = 64;

constexpr QLatin1StringView kOtpAuthPrefix("otpauth://");
constexpr QLatin1StringView kMigrationPrefix("otpauth-migration://");

// Goes through TotpParameters::algorithmOf, so "sha-512" and "SHA512" pick the same digest; every
// other name, the empty one included, gives SHA-1.
OtpHmac::Digest digestFor(QStringView algorithm)
{
    switch (TotpParameters::algorithmOf(algorithm)) {
    case TotpParameters::Algorithm::Sha256:
        return OtpHmac::Digest::Sha256;
    case TotpParameters::Algorithm::Sha512:
        return OtpHmac::Digest::Sha512;
    case TotpParameters::Algorithm::Sha1:
        break;
    }
    return OtpHmac::Digest::Sha1;
}

qint64 currentUnixSeconds()
{
    return Platform::clock().now().toSecsSinceEpoch();
}

// Guards every division and modulo by the period: zero or a negative period becomes 30.
int effectivePeriod(int period)
{
    return period < 1 ? TotpParameters::kDefaultPeriod : period;
}

// Empty text, non-numeric text or a value out of int range gives none, so the caller's default
// applies: "8" gives 8, while "" gives none.
std::optional<int> decimalInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString trimmedText(QStringView text)
{
    return TextTrim::trimmed(text).toString();
}

TotpAccountDraft parseKeyUri(QStringView text)
{
    const LinkUri uri = LinkUri::parse(text);
    const QString& type = uri.host();
    if (type != u"totp" && type != u"hotp")
        throw FormatError("Unsupported otpauth type: " + type.toStdString());

    TotpAccountDraft draft;
    draft.isHotp = type == u"hotp";
    QStringView path = uri.path();
    if (path.startsWith(u'/'))
        path = path.sliced(1);
    const QString label = LinkUri::percentDecoded(path, false);
    const QHash<QString, QString> parameters = uri.queryParameters();
    // The issuer parameter wins over an issuer prefix in the label ("ACME:alice").
    draft.issuer = parameters.value(QStringLiteral("issuer"));
    draft.label = label;
    // Only the first colon splits, and both halves are trimmed; a label without a colon is kept
    // whole and untrimmed.
    if (const qsizetype colon = label.indexOf(u':'); colon >= 0) {
        if (draft.issuer.isEmpty())
            draft.issuer = trimmedText(QStringView(label).first(colon));
        draft.label = trimmedText(QStringView(label).sliced(colon + 1));
    }

    const auto secret = parameters.constFind(QStringLiteral("secret"));
    if (secret == parameters.cend() || !Base32::isValid(*secret))
        throw FormatError("Missing or invalid secret in otpauth URI");
    draft.secret = Base32::cleaned(*secret);
    // Absent parameters read as empty text, so the algorithm normalizes to "SHA1" and digits and
    // period fall back to 6 and 30. Neither is range-checked here.
    draft.algorithm = TotpParameters::normalizedAlgorithm(parameters.value(QStringLiteral("algorithm")));
    draft.digits = decimalInteger(parameters.value(QStringLiteral("digits"))).value_or(TotpParameters::kDefaultDigits);
    draft.period = decimalInteger(parameters.value(QStringLiteral("period"))).value_or(TotpParameters::kDefaultPeriod);
    return draft;
}

bool endsLink(QChar character)
{
    return character == u'<' || character == u'>' || TextTrim::isSpace(character.unicode());
}

// The next link that starts with `prefix` (any letter case) at or after `from`, running up to the
// first white space, "<" or ">"; a prefix with nothing after it is no link. Empty when there is
// none; otherwise `from` moves past the link.
QStringView nextLink(QStringView text, QLatin1StringView prefix, qsizetype& from)
{
    for (qsizetype start = text.indexOf(prefix, from, Qt::CaseInsensitive); start >= 0;
         start = text.indexOf(prefix, start + 1, Qt::CaseInsensitive)) {
        qsizetype end = start + prefix.size();
        while (end < text.size() && !endsLink(text[end]))
            ++end;
        if (end > start + prefix.size()) {
            from = end;
            return text.sliced(start, end - start);
        }
    }
    return {};
}

void collect(TotpImportResult& result, TotpAccountDraft draft)
{
    if (draft.isHotp)
        ++result.skippedHotp;
    else
        result.accounts.append(std::move(draft));
}

SecretBuffer migrationPayload(QString data)
{
    // Exports use the URL-safe alphabet and may leave the "=" fill out.
    data.replace(u'-', u'+').replace(u'_', u'/');
    // Padding to a multiple of 4 lets the strict decoder accept text without fill: 10 characters
    // get two "=" and become 12.
    while (data.size() % 4 != 0)
        data.append(u'=');
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The owned copy of the Base64 text is zeroed before the check, so the throwing path clears it
    // too.
    data.fill(QChar(u'\0'));
    if (!decoded)
        throw FormatError("Invalid base64 in migration data");
    SecretBuffer payload(decoded.decoded);
    SecureBytes::clear(decoded.decoded);
    return payload;
}

} // namespace

QString TotpService::generateCode(QAnyStringView secret, QStringView algorithm, int digits, int period)
{
    return generateCodeAt(secret, algorithm, digits, period, currentUnixSeconds());
}

QString TotpService::generateCodeAt(QAnyStringView secret, QStringView algorithm, int digits, int period,
                                    qint64 unixSeconds)
{
    // Secrets of ordinary length are decoded on the stack; a long one falls back to the heap.
    StackSecret<kStackKeyBytes> stackKey;
    SecretBuffer heapKey;
    QByteArrayView key;
    // A size of 0 or more means the key fit the stack buffer and is its first `size` bytes; a
    // negative size sends the secret through Base32::decode into a heap buffer instead.
    if (const qsizetype size = Base32::decodeInto(secret, stackKey.chars(), kStackKeyBytes); size >= 0) {
        key = stackKey.first(static_cast<std::size_t>(size));
    } else {
        heapKey = Base32::decode(secret);
        key = heapKey.view();
    }
    if (digits < 1)
        digits = TotpParameters::kDefaultDigits;
    if (digits > kMaxDigits)
        throw FormatError("Unsupported number of digits");

    // The counter is the number of whole periods since the epoch, packed big-endian into 8 bytes:
    // at 59 seconds with period 30 it is 1, so the message is seven zero bytes and then 1.
    const auto counter = static_cast<quint64>(unixSeconds / effectivePeriod(period));
    std::array<char, 8> message{};
    for (std::size_t index = 0; index < message.size(); ++index)
        message[index] = static_cast<char>(counter >> (56 - 8 * index));
    std::array<unsigned char, OtpHmac::kMaxLength> mac{};
    const std::size_t length =
        OtpHmac::compute(digestFor(algorithm), key, QByteArrayView(message.data(), 8), mac.data());

    // Dynamic truncation: the low 4 bits of the last MAC byte pick an offset from 0 to 15, and the
    // four bytes from there form a 31-bit number with the top bit masked off.
    const unsigned offset = mac[length - 1] & 0x0F;
    const qint64 value = (static_cast<qint64>(mac[offset] & 0x7F) << 24) |
                         (static_cast<qint64>(mac[offset + 1]) << 16) | (static_cast<qint64>(mac[offset + 2]) << 8) |
                         static_cast<qint64>(mac[offset + 3]);
    qint64 divisor = 1;
    for (int index = 0; index < digits; ++index)
        divisor *= 10;
    qint64 code = value % divisor;

    // The text starts as all zeros and is filled from the right while digits of the code remain:
    // code 1234 with 6 digits gives "001234", and code 0 stays "000000".
    QString text(digits, u'0');
    QChar* const characters = text.data();
    for (qsizetype index = digits - 1; code > 0; --index) {
        characters[index] = QChar(static_cast<char16_t>(u'0' + code % 10));
        code /= 10;
    }
    return text;
}

int TotpService::remainingSeconds(int period)
{
    return remainingSecondsAt(period, currentUnixSeconds());
}

int TotpService::remainingSecondsAt(int period, qint64 unixSeconds)
{
    const int length = effectivePeriod(period);
    // Adding the length before the second modulo keeps times before the epoch in range. At -1 with
    // period 30, elapsed is 29 and the answer is 1; at 60 the answer is the full 30.
    const qint64 elapsed = ((unixSeconds % length) + length) % length;
    return static_cast<int>(length - elapsed);
}

SecretBuffer TotpService::decodeBase32(QAnyStringView text)
{
    return Base32::decode(text);
}

QString TotpService::encodeBase32(QByteArrayView bytes)
{
    return Base32::encode(bytes);
}

bool TotpService::isValidBase32(QAnyStringView text)
{
    return Base32::isValid(text);
}

QString TotpService::generateSecret()
{
    const SecretBuffer bytes = SecureBytes::random(kSecretBytes);
    return Base32::encode(bytes.view());
}

TotpAccountDraft TotpService::parseOtpAuthUri(const QString& text)
{
    const QStringView trimmed = TextTrim::trimmed(text);
    if (trimmed.isEmpty())
        throw FormatError("Empty import text");
    if (trimmed.startsWith(kMigrationPrefix, Qt::CaseInsensitive))
        throw FormatError("Use migration import for otpauth-migration URIs");
    if (trimmed.startsWith(kOtpAuthPrefix, Qt::CaseInsensitive))
        return parseKeyUri(trimmed);
    if (!Base32::isValid(trimmed))
        throw FormatError("Invalid Base32 secret");
    TotpAccountDraft draft;
    draft.secret = Base32::cleaned(trimmed);
    return draft;
}

TotpImportResult TotpService::parseImportText(const QString& text)
{
    // Only the first U+FEFF is removed, wherever it stands; the copy is kept because the views
    // below point into it.
    QString withoutMark = text;
    if (const qsizetype mark = withoutMark.indexOf(QChar(0xFEFF)); mark >= 0)
        withoutMark.remove(mark, 1);
    const QStringView trimmed = TextTrim::trimmed(withoutMark);
    if (trimmed.isEmpty())
        throw FormatError("Empty import text");

    TotpImportResult result;
    qsizetype migrationFrom = 0;
    // A migration link anywhere in the text wins, even after otpauth links, and its drafts make
    // the whole result.
    if (const QStringView migration = nextLink(trimmed, kMigrationPrefix, migrationFrom); !migration.isEmpty()) {
        for (TotpAccountDraft& draft : parseGoogleMigrationUri(migration.toString()))
            collect(result, std::move(draft));
        return result;
    }
    qsizetype from = 0;
    bool foundLink = false;
    // parseOtpAuthUri throws on a bad link, so one failing link discards every account already
    // collected.
    for (QStringView link = nextLink(trimmed, kOtpAuthPrefix, from); !link.isEmpty();
         link = nextLink(trimmed, kOtpAuthPrefix, from)) {
        foundLink = true;
        collect(result, parseOtpAuthUri(link.toString()));
    }
    // With no link at all, the whole trimmed text is tried as a bare secret.
    if (!foundLink)
        collect(result, parseOtpAuthUri(trimmed.toString()));
    return result;
}

QList<TotpAccountDraft> TotpService::parseGoogleMigrationUri(const QString& text)
{
    const LinkUri uri = LinkUri::parse(TextTrim::trimmed(text));
    if (uri.scheme() != u"otpauth-migration")
        throw FormatError("Not an otpauth-migration URI");
    QString data = uri.queryParameters().value(QStringLiteral("data"));
    if (data.isEmpty())
        throw FormatError("Missing migration data");
    const SecretBuffer payload = migrationPayload(std::move(data));
    // A payload that yields no accounts throws, so this never returns an empty list.
    QList<TotpAccountDraft> accounts = MigrationPayloadReader::accounts(payload.view());
    if (accounts.isEmpty())
        throw FormatError("No accounts found in migration payload");
    return accounts;
}

QString TotpService::fileExtension(const QString& fileName)
{
    // "a.tar.GZ" gives "gz", "name." and "name" give empty text, and ".png" gives "png".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1)
        return {};
    return fileName.sliced(dot + 1).toLower();
}

bool TotpService::isImportImageFileName(const QString& fileName)
{
    static const QStringList kImageExtensions = {
        QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("heic"), QStringLiteral("heif"),
    };
    return kImageExtensions.contains(fileExtension(fileName));
}
