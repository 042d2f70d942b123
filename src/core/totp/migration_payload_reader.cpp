/*
 * Turns an authenticator export payload into account drafts by walking two levels of protobuf
 * messages. accounts() reads the outer message and passes each field-1 message to
 * readOtpParameters(), which collects the secret, name, issuer, algorithm, digits and type.
 * Unknown fields, and known field numbers with an unexpected wire type, are skipped through
 * ProtobufReader. The raw secret bytes become Base32 text, and applyNames() splits the name and
 * issuer into issuer and label.
 */
#include "core/totp/migration_payload_reader.h"

#include "core/crypto/secure_bytes.h"
#include "core/text/format_error.h"
#include "core/text/text_trim.h"
#include "core/totp/base32.h"
#include "core/totp/protobuf_reader.h"
#include "core/totp/totp_parameters.h"

#include <optional>

namespace {

constexpr quint64 kVarint = 0;
constexpr quint64 kLengthDelimited = 2;

constexpr quint64 kAccountField = 1;

enum OtpField : quint64 { Secret = 1, Name = 2, Issuer = 3, Algorithm = 4, Digits = 5, Type = 6 };

constexpr quint64 kAlgorithmSha256 = 2;
constexpr quint64 kAlgorithmSha512 = 3;
constexpr quint64 kDigitsEight = 2;
constexpr quint64 kTypeHotp = 1;

struct Tag
{
    quint64 field;
    quint64 wireType;
};

// A tag varint holds the field number above its low three bits, and those bits give the wire type:
// 0x0A is field 1 with wire type 2.
Tag readTag(ProtobufReader& reader)
{
    const quint64 tag = reader.readVarint();
    return {tag >> 3, tag & 7};
}

QString utf8Text(QByteArrayView bytes)
{
    try {
        return SecureBytes::toUtf8(bytes);
    } catch (const InvalidUtf8Error&) {
        throw FormatError("Invalid UTF-8 in migration payload");
    }
}

// Any value other than the SHA-256 and SHA-512 codes, including 0 and unknown values, falls back
// to SHA-1.
const QString& algorithmName(quint64 value)
{
    if (value == kAlgorithmSha256)
        return TotpParameters::kSha256;
    if (value == kAlgorithmSha512)
        return TotpParameters::kSha512;
    return TotpParameters::kSha1;
}

// Exports from some apps repeat the issuer in the name ("ACME:alice"); the label keeps only the
// account part.
void applyNames(TotpAccountDraft& draft, const QString& name, const QString& issuer)
{
    draft.issuer = issuer;
    draft.label = name;
    // Examples: no issuer with name "ACME: alice" gives issuer "ACME" and label "alice". Issuer
    // "ACME" with name "acme:alice" gives label "alice". A name without the prefix stays the label
    // as it is.
    if (issuer.isEmpty()) {
        const qsizetype colon = name.indexOf(u':');
        if (colon >= 0) {
            draft.issuer = TextTrim::trimmed(QStringView(name).first(colon)).toString();
            draft.label = TextTrim::trimmed(QStringView(name).sliced(colon + 1)).toString();
        }
    } else if (name.startsWith(issuer + u':', Qt::CaseInsensitive)) {
        draft.label = TextTrim::trimmed(QStringView(name).sliced(issuer.size() + 1)).toString();
    }
}

std::optional<TotpAccountDraft> readOtpParameters(QByteArrayView message)
{
    ProtobufReader reader(message);
    // Points into `message` and is encoded to Base32 before the function returns.
    QByteArrayView secret;
    QString name;
    QString issuer;
    TotpAccountDraft draft;
    // A repeated field overwrites the earlier value. The period is never set here, so it keeps the
    // draft's default.
    while (!reader.atEnd()) {
        const Tag tag = readTag(reader);
        if (tag.wireType == kLengthDelimited && tag.field == Secret)
            secret = reader.readBytes();
        else if (tag.wireType == kLengthDelimited && tag.field == Name)
            name = utf8Text(reader.readBytes());
        else if (tag.wireType == kLengthDelimited && tag.field == Issuer)
            issuer = utf8Text(reader.readBytes());
        else if (tag.wireType == kVarint && tag.field == Algorithm)
            draft.algorithm = algorithmName(reader.readVarint());
        else if (tag.wireType == kVarint && tag.field == Digits)
            draft.digits = reader.readVarint() == kDigitsEight ? 8 : TotpParameters::kDefaultDigits;
        else if (tag.wireType == kVarint && tag.field == Type)
            draft.isHotp = reader.readVarint() == kTypeHotp;
        else
            reader.skip(tag.wireType);
    }
    if (secret.isEmpty())
        return std::nullopt;
    applyNames(draft, name, issuer);
    draft.secret = Base32::encode(secret);
    return draft;
}

} // namespace

QList<TotpAccountDraft> MigrationPayloadReader::accounts(QByteArrayView payload)
{
    QList<TotpAccountDraft> drafts;
    ProtobufReader reader(payload);
    while (!reader.atEnd()) {
        const Tag tag = readTag(reader);
        if (tag.field == kAccountField && tag.wireType == kLengthDelimited) {
            if (std::optional<TotpAccountDraft> draft = readOtpParameters(reader.readBytes()))
                drafts.append(std::move(*draft));
        } else {
            reader.skip(tag.wireType);
        }
    }
    return drafts;
}
