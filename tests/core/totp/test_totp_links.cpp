/*
 * Tests the parsing of authenticator imports by TotpService: otpauth key URIs, bare Base32
 * secrets, free text holding several links, and otpauth-migration links that carry a protobuf
 * payload. Each check either compares the parsed drafts with ones built by draft(), or compares
 * the FormatError message that formatErrorOf() catches. Migration payloads are built by hand from
 * varint(), tag() and the field helpers, then wrapped by migrationLink(), so that each test
 * controls every byte the reader sees. Damaged, truncated and unknown protobuf content is fed in
 * to pin down which faults end the payload quietly and which fail the whole import.
 */
#include "core/text/format_error.h"
#include "core/totp/totp_service.h"
#include "test_program.h"

#include <QTest>
#include <QUrl>
#include <functional>

// Failure output of QCOMPARE on drafts; outside this file's namespace, where QCOMPARE looks for it.
char* toString(const TotpAccountDraft& draft)
{
    // Every field of the draft goes into the message, so a failing comparison shows which one
    // differs; the booleans print through QString::arg as "true" or "false".
    const QString text = QStringLiteral("{label=%1 issuer=%2 secret=%3 algorithm=%4 digits=%5 period=%6 hotp=%7}")
                             .arg(draft.label, draft.issuer, draft.secret, draft.algorithm)
                             .arg(draft.digits)
                             .arg(draft.period)
                             .arg(draft.isHotp);
    // QTest takes the returned buffer and frees it with delete[], which is why it comes from
    // qstrdup and not from a temporary QByteArray.
    return qstrdup(text.toUtf8().constData());
}

namespace test_totp_links {

const QString kSecret = QStringLiteral("JBFHX9CSUMMI2IFV");
// The bytes that kSecret encodes.
const QByteArray kSecretBytes("Hello!\xDE\xAD\xBE\xEF");

// The defaults are the values the parser gives when a link names no algorithm, digits or period
// and is time-based, so most rows only spell out label and issuer.
TotpAccountDraft draft(const QString& label, const QString& issuer, const QString& secret = kSecret,
                       const QString& algorithm = QStringLiteral("SHA1"), int digits = 6, int period = 30,
                       bool isHotp = false)
{
    return {label, issuer, secret, algorithm, digits, period, isHotp};
}

// Yields the FormatError message so tests can compare it as text; a call that throws nothing
// yields a sentinel that no expected message matches, and any other exception type passes through
// and fails the test.
QString formatErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const FormatError& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no FormatError>");
}

// A hand-built protobuf payload: the export message holds one OtpParameters message per account
// in field 1 (secret 1, name 2, issuer 3, algorithm 4, digits 5, type 6).
enum WireType { Varint = 0, Fixed64 = 1, Bytes = 2, StartGroup = 3, Fixed32 = 5 };

// Protobuf base-128 varint, low group first: each byte holds 7 bits, and the high bit says more
// follow. For example, 300 becomes AC 02: 300 & 0x7F = 0x2C gets the continuation bit (0xAC), then
// 300 >> 7 = 2 is the last byte.
QByteArray varint(quint64 value)
{
    QByteArray bytes;
    // do-while so that zero still writes one byte, 00.
    do {
        const auto group = static_cast<char>(value & 0x7F);
        value >>= 7;
        // The continuation bit is set only when bits remain after this shift.
        bytes.append(value != 0 ? static_cast<char>(group | 0x80) : group);
    } while (value != 0);
    return bytes;
}

// Field number shifted past the three wire-type bits; field 1 of type Bytes gives (1 << 3) | 2 =
// 0x0A.
QByteArray tag(int field, WireType wireType)
{
    return varint(static_cast<quint64>(field) << 3 | wireType);
}

QByteArray bytesField(int field, const QByteArray& value)
{
    // Length-delimited layout: tag, byte count as a varint, then the raw bytes.
    return tag(field, Bytes) + varint(static_cast<quint64>(value.size())) + value;
}

QByteArray varintField(int field, quint64 value)
{
    return tag(field, Varint) + varint(value);
}

// Defaults describe a usable time-based account: algorithm 1, digits 1 and type 2 come back in the
// expected drafts as SHA1, six digits and totp, while type 1 comes back as counter-based.
struct Parameters
{
    QByteArray secret = kSecretBytes;
    QByteArray name;
    QByteArray issuer;
    quint64 algorithm = 1;
    quint64 digits = 1;
    quint64 type = 2;
};

QByteArray otpParameters(const Parameters& parameters)
{
    QByteArray message;
    // A null secret writes no field 1 at all, while an empty but non-null one writes field 1 with
    // length 0; dropsAccountsWithoutSecretBytes feeds both.
    if (!parameters.secret.isNull())
        message += bytesField(1, parameters.secret);
    message += bytesField(2, parameters.name);
    message += bytesField(3, parameters.issuer);
    message += varintField(4, parameters.algorithm);
    message += varintField(5, parameters.digits);
    message += varintField(6, parameters.type);
    return message;
}

QByteArray account(const Parameters& parameters)
{
    // Wraps one account message as field 1 of the export message, so several accounts are simply
    // concatenated.
    return bytesField(1, otpParameters(parameters));
}

// The version, batch size, batch index and batch id fields an export carries after the accounts.
QByteArray exportTrailer()
{
    // Each field is written as a varint, so the payload ends on valid, known fields after the
    // accounts.
    return varintField(2, 1) + varintField(3, 1) + varintField(4, 0) + varintField(5, 123456789);
}

QString migrationLink(const QByteArray& payload)
{
    // The URL-safe alphabet without padding keeps "+", "/" and "=" out of the query, so the link
    // needs no percent-encoding.
    const QByteArray data = payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("otpauth-migration://offline?data=") + QString::fromLatin1(data);
}

class TestTotpLinks : public QObject
{
    Q_OBJECT

private slots:
    void parsesKeyUrisAndBareSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TotpAccountDraft>("expected");

        const QString base = QStringLiteral("otpauth://totp/");
        // Spaces are dropped and letters upper-cased before Base32 decoding; a bare secret leaves
        // label and issuer empty.
        QTest::newRow("bare secret in lower case with spaces")
            << QStringLiteral("  jbsw y3dp ehpk 3pxp ") << draft(QString(), QString());
        QTest::newRow("issuer from the label") << base + QStringLiteral("ACME:alice?secret=") + kSecret
                                               << draft(QStringLiteral("alice"), QStringLiteral("ACME"));
        QTest::newRow("issuer parameter wins over the label")
            << base + QStringLiteral("ACME:alice?secret=%1&issuer=Other").arg(kSecret)
            << draft(QStringLiteral("alice"), QStringLiteral("Other"));
        // %20 and %40 are decoded in the label, and the spaces around the colon are trimmed, while
        // "+" turns into a space only inside a query parameter.
        QTest::newRow("percent-encoded label, plus in a parameter is a space")
            << base + QStringLiteral("ACME%20Co:%20alice%40example.com?issuer=ACME+Co&secret=") + kSecret
            << draft(QStringLiteral("alice@example.com"), QStringLiteral("ACME Co"));
        QTest::newRow("plus in the label stays")
            << base + QStringLiteral("a+b?secret=") + kSecret << draft(QStringLiteral("a+b"), QString());
        QTest::newRow("label without colon is not trimmed")
            << base + QStringLiteral("%20alice%20?secret=") + kSecret << draft(QStringLiteral(" alice "), QString());
        QTest::newRow("issuer parameter is not trimmed")
            << base + QStringLiteral("alice?issuer=%20ACME%20&secret=") + kSecret
            << draft(QStringLiteral("alice"), QStringLiteral(" ACME "));
        // Only the first colon splits issuer from label, and both parts are trimmed, so
        // "team:alice" stays whole as the label.
        QTest::newRow("label with several colons") << base + QStringLiteral(" ACME : team:alice ?secret=") + kSecret
                                                   << draft(QStringLiteral("team:alice"), QStringLiteral("ACME"));
        QTest::newRow("UTF-8 label") << base + QStringLiteral("B%C3%A4r:j%C3%BCrgen?secret=") + kSecret
                                     << draft(QStringLiteral("jürgen"), QStringLiteral("Bär"));
        QTest::newRow("empty label") << base + QStringLiteral("?secret=") + kSecret << draft(QString(), QString());
        // In the secret, "+" (a space), "-", percent-encoded spaces and "=" padding are removed
        // and the letters upper-cased, which leaves kSecret.
        QTest::newRow("secret cleaned") << base + QStringLiteral("x?secret=jbsw+y3dp-ehpk%203pxp%3D%3D")
                                        << draft(QStringLiteral("x"), QString());
        QTest::newRow("last of a repeated parameter counts")
            << base + QStringLiteral("x?secret=1111&secret=") + kSecret << draft(QStringLiteral("x"), QString());
        QTest::newRow("parameters")
            << base + QStringLiteral("x?secret=%1&algorithm=sha-512&digits=8&period=60").arg(kSecret)
            << draft(QStringLiteral("x"), QString(), kSecret, QStringLiteral("SHA512"), 8, 60);
        // Algorithm names are matched without case or hyphen ("sha-512" reads as SHA512); one not
        // recognised falls back to SHA1 without an error.
        QTest::newRow("unknown algorithm is SHA1")
            << base + QStringLiteral("x?secret=%1&algorithm=MD5").arg(kSecret) << draft(QStringLiteral("x"), QString());
        // "3O" ends in the letter O, not zero, so it does not parse and period stays 30.
        QTest::newRow("numbers that are no numbers take the defaults")
            << base + QStringLiteral("x?secret=%1&digits=eight&period=3O").arg(kSecret)
            << draft(QStringLiteral("x"), QString());
        // Numbers that parse are not range-checked here: -1 digits and a 0 period reach the draft
        // unchanged.
        QTest::newRow("out-of-range numbers are passed on")
            << base + QStringLiteral("x?secret=%1&digits=-1&period=0").arg(kSecret)
            << draft(QStringLiteral("x"), QString(), kSecret, QStringLiteral("SHA1"), -1, 0);
        QTest::newRow("scheme and type in any case")
            << QStringLiteral("OTPAUTH://TOTP/x?secret=") + kSecret << draft(QStringLiteral("x"), QString());
        // The counter parameter is not kept in the draft; only isHotp marks the account as
        // counter-based.
        QTest::newRow("counter-based") << QStringLiteral("otpauth://hotp/x?secret=%1&counter=5").arg(kSecret)
                                       << draft(QStringLiteral("x"), QString(), kSecret, QStringLiteral("SHA1"), 6, 30,
                                                true);
        QTest::newRow("byte-order mark before the link")
            << QStringLiteral("\uFEFF") + base + QStringLiteral("x?secret=") + kSecret
            << draft(QStringLiteral("x"), QString());
        QTest::newRow("fragment ignored")
            << base + QStringLiteral("x?secret=%1#period=60").arg(kSecret) << draft(QStringLiteral("x"), QString());
        // Only the host names the type, so user information and port around it change nothing.
        QTest::newRow("user information and port ignored")
            << QStringLiteral("otpauth://me@totp:99/x?secret=") + kSecret << draft(QStringLiteral("x"), QString());
    }

    void parsesKeyUrisAndBareSecrets()
    {
        QFETCH(QString, text);
        QFETCH(TotpAccountDraft, expected);
        QCOMPARE(TotpService::parseOtpAuthUri(text), expected);
    }

    void refusesUnusableKeyUris_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        // One message covers a missing secret, an empty one, and one holding characters outside
        // the Base32 alphabet such as "1".
        const QString missingSecret = QStringLiteral("Missing or invalid secret in otpauth URI");
        QTest::newRow("empty") << QString() << QStringLiteral("Empty import text");
        QTest::newRow("blank") << QStringLiteral(" \n\uFEFF ") << QStringLiteral("Empty import text");
        QTest::newRow("migration link") << QStringLiteral("OTPAUTH-MIGRATION://offline?data=CgA")
                                        << QStringLiteral("Use migration import for otpauth-migration URIs");
        QTest::newRow("steam") << QStringLiteral("otpauth://steam/x?secret=") + kSecret
                               << QStringLiteral("Unsupported otpauth type: steam");
        // The type is lower-cased before it is checked, and the message shows it in that form.
        QTest::newRow("type named in lower case")
            << QStringLiteral("otpauth://Yubi/x?secret=") + kSecret << QStringLiteral("Unsupported otpauth type: yubi");
        QTest::newRow("no type") << QStringLiteral("otpauth:///x?secret=") + kSecret
                                 << QStringLiteral("Unsupported otpauth type: ");
        QTest::newRow("no secret") << QStringLiteral("otpauth://totp/ACME:alice?issuer=ACME") << missingSecret;
        QTest::newRow("empty secret") << QStringLiteral("otpauth://totp/x?secret=") << missingSecret;
        QTest::newRow("secret with 1") << QStringLiteral("otpauth://totp/x?secret=JBSWY3DP1") << missingSecret;
        // Parameter names are case-sensitive: "SECRET" is not read, so the secret counts as
        // missing.
        QTest::newRow("secret name in upper case")
            << QStringLiteral("otpauth://totp/x?SECRET=") + kSecret << missingSecret;
        QTest::newRow("not Base32") << QStringLiteral("not a secret!") << QStringLiteral("Invalid Base32 secret");
        // The text after the colon is read as a port, and it must be a number.
        QTest::newRow("port that is no number")
            << QStringLiteral("otpauth://totp:x/a?secret=") + kSecret << QStringLiteral("Invalid port in URI");
        QTest::newRow("unclosed bracketed host")
            << QStringLiteral("otpauth://[totp/a?secret=") + kSecret << QStringLiteral("Invalid host in URI");
        QTest::newRow("percent escape that is no UTF-8") << QStringLiteral("otpauth://totp/%FF?secret=") + kSecret
                                                         << QStringLiteral("Invalid percent-encoded UTF-8 in URI");
    }

    void refusesUnusableKeyUris()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(formatErrorOf([&] { TotpService::parseOtpAuthUri(text); }), message);
    }

    void importsEveryLinkOfAText()
    {
        // Links are found anywhere in the text: after a label line, with CRLF endings, behind
        // spaces, and inside an HTML attribute, where the closing ">" ends the link.
        const QString text = QStringLiteral("Accounts:\n"
                                            "otpauth://totp/ACME:alice?secret=JBFHX9CSUMMI2IFV\r\n"
                                            "  otpauth://hotp/Counter:c?secret=GEZDGNBV&counter=0\n"
                                            "<a href=otpauth://totp/Other:bob?secret=GEZDGNBVGY3TQOJQ>link</a>");
        const TotpImportResult result = TotpService::parseImportText(text);
        QCOMPARE(result.accounts.size(), 2);
        QCOMPARE(result.accounts.at(0), draft(QStringLiteral("alice"), QStringLiteral("ACME")));
        QCOMPARE(result.accounts.at(1),
                 draft(QStringLiteral("bob"), QStringLiteral("Other"), QStringLiteral("GEZDGNBVGY3TQOJQ")));
        // The counter-based link is counted as skipped and is not in accounts.
        QCOMPARE(result.skippedHotp, 1);
    }

    void importsOneBareSecret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");

        QTest::newRow("groups") << QStringLiteral("\n jbsw y3dp ehpk 3pxp \n") << kSecret;
        // A byte-order mark in the middle of a bare secret is removed here as well, unlike the
        // second mark in the row below that fails.
        QTest::newRow("byte-order mark inside") << QStringLiteral("JBSWY3DP\uFEFFEHPK3PXP") << kSecret;
    }

    void importsOneBareSecret()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        const TotpImportResult result = TotpService::parseImportText(text);
        QCOMPARE(result.accounts.size(), 1);
        QCOMPARE(result.accounts.at(0), draft(QString(), QString(), secret));
        QCOMPARE(result.skippedHotp, 0);
    }

    void failsTheWholeImportForOneBadPiece_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        // One bad link fails the whole text; the good link before it gives no partial result.
        QTest::newRow("second link without secret")
            << QStringLiteral("otpauth://totp/a?secret=JBSWY3DP\notpauth://totp/b?issuer=B")
            << QStringLiteral("Missing or invalid secret in otpauth URI");
        // A quotation mark right after a link is not taken as its end, so it becomes part of the
        // secret, which then does not decode.
        QTest::newRow("quotation mark carried into the secret")
            << QStringLiteral("\"otpauth://totp/a?secret=JBSWY3DP\"")
            << QStringLiteral("Missing or invalid secret in otpauth URI");
        QTest::newRow("only the first byte-order mark is removed")
            << QStringLiteral("\uFEFFJBSWY3DP\uFEFFEHPK3PXP") << QStringLiteral("Invalid Base32 secret");
        QTest::newRow("empty") << QStringLiteral("\uFEFF  \n") << QStringLiteral("Empty import text");
        // The bare prefix counts as a link whose type is empty.
        QTest::newRow("prefix without a link")
            << QStringLiteral("otpauth://") << QStringLiteral("Unsupported otpauth type: ");
        QTest::newRow("plain words") << QStringLiteral("hello, world") << QStringLiteral("Invalid Base32 secret");
    }

    void failsTheWholeImportForOneBadPiece()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(formatErrorOf([&] { TotpService::parseImportText(text); }), message);
    }

    void takesTheDefaultForANumberWithATrailingQuote()
    {
        // The closing quote sticks to "60", so the period no longer parses and takes the default
        // 30, while the import still succeeds.
        const TotpImportResult result =
            TotpService::parseImportText(QStringLiteral("'otpauth://totp/a?secret=JBSWY3DP&period=60'"));
        QCOMPARE(result.accounts.size(), 1);
        QCOMPARE(result.accounts.at(0).period, 30);
    }

    void readsAMigrationPayload()
    {
        // Name "ACME:alice" with issuer "acme" gives label "alice": the prefix is dropped even
        // though its case differs, and the issuer field is kept as written. Algorithm 2 and digits
        // 2 give SHA256 and eight digits.
        Parameters acme;
        acme.name = "ACME:alice";
        acme.issuer = "acme";
        acme.algorithm = 2;
        acme.digits = 2;
        Parameters plain;
        // Twenty zero bytes are 160 bits, which Base32 writes as 32 characters of "A".
        plain.secret = QByteArray(20, '\x00');
        plain.name = "alice";
        plain.issuer = "ACME";
        plain.algorithm = 3;
        Parameters counter;
        // With no issuer field, the part of the name before the colon becomes the issuer and both
        // parts are trimmed; algorithm 7 is not recognised and falls back to SHA1.
        counter.name = "Counter: carol ";
        counter.type = 1;
        counter.algorithm = 7;
        const QByteArray payload = account(acme) + account(plain) + account(counter) + exportTrailer();

        const QList<TotpAccountDraft> accounts = TotpService::parseGoogleMigrationUri(migrationLink(payload));
        const QList<TotpAccountDraft> expected = {
            draft(QStringLiteral("alice"), QStringLiteral("acme"), kSecret, QStringLiteral("SHA256"), 8, 30),
            draft(QStringLiteral("alice"), QStringLiteral("ACME"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"),
                  QStringLiteral("SHA512")),
            draft(QStringLiteral("carol"), QStringLiteral("Counter"), kSecret, QStringLiteral("SHA1"), 6, 30, true),
        };
        QCOMPARE(accounts, expected);

        // In a free text the migration link is found after other words; its counter-based account
        // is counted as skipped, while parseGoogleMigrationUri itself returns it.
        const TotpImportResult result = TotpService::parseImportText(QStringLiteral("scan: ") + migrationLink(payload));
        QCOMPARE(result.accounts, expected.first(2));
        QCOMPARE(result.skippedHotp, 1);
    }

    void keepsANameThatDoesNotRepeatTheIssuer()
    {
        Parameters parameters;
        // The part before the colon, "ACMEalice", does not equal the issuer, so the name stays
        // whole as the label.
        parameters.name = "ACMEalice: x";
        parameters.issuer = "ACME";
        const QList<TotpAccountDraft> accounts =
            TotpService::parseGoogleMigrationUri(migrationLink(account(parameters)));
        QCOMPARE(accounts.at(0).label, QStringLiteral("ACMEalice: x"));
    }

    void importsOnlyTheFirstMigrationLink()
    {
        Parameters first;
        first.name = "first";
        Parameters second;
        second.name = "second";
        const QString text = QStringLiteral("otpauth://totp/link?secret=GEZDGNBV\n") + migrationLink(account(first)) +
                             QStringLiteral("\n") + migrationLink(account(second));
        // The result holds one account, from the first migration link; neither the otpauth link
        // before it nor the second migration link is in it.
        const TotpImportResult result = TotpService::parseImportText(text);
        QCOMPARE(result.accounts.size(), 1);
        QCOMPARE(result.accounts.at(0).label, QStringLiteral("first"));
    }

    void skipsWhatTheReaderDoesNotKnow()
    {
        // Unknown fields of every wire type, and known fields with the wrong wire type, in both messages.
        const QByteArray parameters = tag(9, Fixed64) + QByteArray(8, '\x01') + bytesField(1, kSecretBytes) +
                                      tag(10, Fixed32) + QByteArray(4, '\x02') + varintField(7, 42) +
                                      varintField(2, 5) + varintField(1, 9) + bytesField(4, "2") +
                                      bytesField(2, "first") + bytesField(2, "second");
        // The export message likewise has unknown fixed-size fields around the account, which the
        // reader steps over.
        const QByteArray payload = varintField(2, 1) + tag(6, Fixed64) + QByteArray(8, '\x00') +
                                   bytesField(1, parameters) + tag(7, Fixed32) + QByteArray(4, '\x00') +
                                   exportTrailer();
        const QList<TotpAccountDraft> accounts = TotpService::parseGoogleMigrationUri(migrationLink(payload));
        QCOMPARE(accounts, QList<TotpAccountDraft>{draft(QStringLiteral("second"), QString())});
    }

    void dropsAccountsWithoutSecretBytes()
    {
        Parameters withoutSecret;
        withoutSecret.secret = QByteArray();
        withoutSecret.name = "none";
        Parameters emptySecret;
        emptySecret.secret = QByteArray("");
        emptySecret.name = "empty";
        Parameters usable;
        usable.name = "usable";

        const QList<TotpAccountDraft> accounts = TotpService::parseGoogleMigrationUri(
            migrationLink(account(withoutSecret) + account(usable) + account(emptySecret)));
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.at(0).label, QStringLiteral("usable"));

        // When every account is dropped, or none is present, the call fails instead of returning
        // an empty list.
        QCOMPARE(formatErrorOf([&] {
                     TotpService::parseGoogleMigrationUri(migrationLink(account(withoutSecret) + account(emptySecret)));
                 }),
                 QStringLiteral("No accounts found in migration payload"));
        QCOMPARE(formatErrorOf([&] { TotpService::parseGoogleMigrationUri(migrationLink(exportTrailer())); }),
                 QStringLiteral("No accounts found in migration payload"));
    }

    void refusesDamagedPayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("message");

        const QString badLength = QStringLiteral("Invalid length-delimited field");
        const QString cutShort = QStringLiteral("Unexpected end of protobuf");
        const QByteArray whole = account(Parameters());
        // Nine 0xFF bytes and a final 0x01 carry 9 × 7 + 1 = 64 set bits, which is 2^64 - 1, the
        // largest value a ten-byte varint holds.
        const QByteArray tenBytesMax = QByteArray(9, '\xFF') + QByteArray(1, '\x01');

        // Dropping the last three bytes leaves the account's declared length longer than what
        // remains.
        QTest::newRow("account cut short") << whole.first(whole.size() - 3) << badLength;
        // 0x80 asks for another varint byte, but none follows.
        QTest::newRow("tag cut short") << whole + QByteArray(1, '\x80') << cutShort;
        QTest::newRow("varint value cut short") << whole + tag(2, Varint) + QByteArray(1, '\xFF') << cutShort;
        // Ten continuation bytes and an eleventh byte go past the ten bytes a 64-bit varint can
        // use.
        QTest::newRow("varint of eleven bytes")
            << whole + QByteArray(10, '\xFF') + QByteArray(1, '\x01') << QStringLiteral("Invalid varint");
        QTest::newRow("account length 2^64 - 1") << tag(1, Bytes) + tenBytesMax << badLength;
        QTest::newRow("account length 2^63") << tag(1, Bytes) + varint(quint64(1) << 63) << badLength;
        // A length of 2^63 - 1 is still refused for an account field, while the same length on an
        // unknown field ends the payload quietly in
        // endsThePayloadAtASkippedFieldThatRunsPastTheEnd.
        QTest::newRow("account length 2^63 - 1") << tag(1, Bytes) + varint((quint64(1) << 63) - 1) + whole << badLength;
        QTest::newRow("secret length past the end of its account")
            << bytesField(1, tag(1, Bytes) + varint(100) + kSecretBytes) << badLength;
        // Read as a signed number, 2^64 - 1 is -1, and a skipped field with that length is refused
        // instead of ending the payload.
        QTest::newRow("negative length of a skipped field") << whole + tag(9, Bytes) + tenBytesMax << badLength;
        QTest::newRow("group") << whole + tag(9, StartGroup) << QStringLiteral("Unsupported wire type 3");
        // The raw varint 7 is read as a tag with field 0 and wire type 7.
        QTest::newRow("wire type 7 inside an account")
            << bytesField(1, bytesField(1, kSecretBytes) + varint(7)) << QStringLiteral("Unsupported wire type 7");
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte.
        QTest::newRow("name that is no UTF-8") << bytesField(1, bytesField(1, kSecretBytes) + bytesField(2, "\xC3\x28"))
                                               << QStringLiteral("Invalid UTF-8 in migration payload");
    }

    void refusesDamagedPayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, message);
        QCOMPARE(formatErrorOf([&] { TotpService::parseGoogleMigrationUri(migrationLink(payload)); }), message);
    }

    void endsThePayloadAtASkippedFieldThatRunsPastTheEnd_data()
    {
        QTest::addColumn<QByteArray>("tail");

        // A skipped length that runs past the end swallows the account after it.
        QTest::newRow("length-delimited") << tag(9, Bytes) + varint(1000) + account(Parameters());
        QTest::newRow("length just below 2^63")
            << tag(9, Bytes) + varint((quint64(1) << 63) - 1) + account(Parameters());
        // Fixed 64 needs eight bytes and fixed 32 needs four; three and one bytes are left, so the
        // reader stops there.
        QTest::newRow("fixed 64") << tag(9, Fixed64) + QByteArray(3, '\x00');
        QTest::newRow("fixed 32") << tag(9, Fixed32) + QByteArray(1, '\x00');
    }

    void endsThePayloadAtASkippedFieldThatRunsPastTheEnd()
    {
        QFETCH(QByteArray, tail);
        Parameters parameters;
        parameters.name = "kept";
        const QList<TotpAccountDraft> accounts =
            TotpService::parseGoogleMigrationUri(migrationLink(account(parameters) + tail));
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.at(0).label, QStringLiteral("kept"));
    }

    void decodesTheDataInEitherBase64Alphabet()
    {
        // At this place in the payload the secret bytes FB FF BF encode to "+/+/" in standard base64
        // and to "-_-_" in the URL-safe form.
        Parameters parameters;
        parameters.secret = QByteArray("\x00\x00\xFB\xFF\xBF", 5);
        const QByteArray payload = account(parameters);
        const QString urlSafe = migrationLink(payload);
        // Checks that this payload really holds the characters where the two alphabets differ, so
        // the test below compares both alphabets and not only shared characters.
        const QString urlSafeData = urlSafe.section(QStringLiteral("data="), 1);
        QVERIFY(urlSafeData.contains(u'-') && urlSafeData.contains(u'_') && !urlSafeData.contains(u'='));
        // The standard alphabet has to be percent-encoded in the query; toPercentEncoding turns
        // "+", "/" and "=" into escapes.
        const QString standard = QStringLiteral("otpauth-migration://offline?data=") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(payload.toBase64())));

        const QList<TotpAccountDraft> fromUrlSafe = TotpService::parseGoogleMigrationUri(urlSafe);
        QCOMPARE(fromUrlSafe.size(), 1);
        // The secret comes back as Base32 of the five raw bytes, and the standard-alphabet link
        // must give the same drafts.
        QCOMPARE(fromUrlSafe.at(0).secret, QStringLiteral("AAAPX757"));
        QCOMPARE(TotpService::parseGoogleMigrationUri(standard), fromUrlSafe);

        // A "+" that was not percent-encoded reads as a space, which no base64 text holds.
        const QString rawPlus =
            QStringLiteral("otpauth-migration://offline?data=") + QString::fromLatin1(payload.toBase64());
        QVERIFY(rawPlus.contains(u'+'));
        QCOMPARE(formatErrorOf([&] { TotpService::parseGoogleMigrationUri(rawPlus); }),
                 QStringLiteral("Invalid base64 in migration data"));
    }

    void refusesUnusableMigrationLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        // Only the query part of a valid link is kept, so each row varies the scheme or the data
        // alone.
        const QString data = migrationLink(account(Parameters())).section(u'?', 1);
        QTest::newRow("other scheme") << QStringLiteral("otpauth://offline?") + data
                                      << QStringLiteral("Not an otpauth-migration URI");
        QTest::newRow("no scheme") << data << QStringLiteral("Not an otpauth-migration URI");
        QTest::newRow("no data") << QStringLiteral("otpauth-migration://offline")
                                 << QStringLiteral("Missing migration data");
        // An empty data parameter is treated like a missing one, even with other parameters after
        // it.
        QTest::newRow("empty data") << QStringLiteral("otpauth-migration://offline?data=&x=1")
                                    << QStringLiteral("Missing migration data");
        // A single base64 character holds only six bits, too few for a byte.
        QTest::newRow("data of one character") << QStringLiteral("otpauth-migration://offline?data=C")
                                               << QStringLiteral("Invalid base64 in migration data");
    }

    void refusesUnusableMigrationLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(formatErrorOf([&] { TotpService::parseGoogleMigrationUri(text); }), message);
    }

    void ignoresHostAndPathOfAMigrationLink()
    {
        const QString data = migrationLink(account(Parameters())).section(u'?', 1);
        // The scheme is matched without case, spaces around the link are trimmed, and host and
        // path are not checked.
        const QString text = QStringLiteral("  OTPAUTH-MIGRATION://anything/at/all?") + data + QStringLiteral("  ");
        QCOMPARE(TotpService::parseGoogleMigrationUri(text).size(), 1);
    }

    void tellsImagesByTheirFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("isImage");

        // The extension is the lower-cased text after the last dot, and only it decides whether
        // the file is an image.
        QTest::newRow("upper case") << QStringLiteral("Scan.PNG") << QStringLiteral("png") << true;
        QTest::newRow("jpeg") << QStringLiteral("codes.backup.jpeg") << QStringLiteral("jpeg") << true;
        QTest::newRow("heif") << QStringLiteral("/tmp/x.HeIf") << QStringLiteral("heif") << true;
        QTest::newRow("text") << QStringLiteral("codes.txt") << QStringLiteral("txt") << false;
        QTest::newRow("svg is no image here") << QStringLiteral("logo.svg") << QStringLiteral("svg") << false;
        // No dot, or a dot as the last character, gives an empty extension; a leading dot as in
        // ".gif" still gives one.
        QTest::newRow("no dot") << QStringLiteral("png") << QString() << false;
        QTest::newRow("dot at the end") << QStringLiteral("image.png.") << QString() << false;
        QTest::newRow("hidden file") << QStringLiteral(".gif") << QStringLiteral("gif") << true;
    }

    void tellsImagesByTheirFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        QFETCH(bool, isImage);
        QCOMPARE(TotpService::fileExtension(fileName), extension);
        QCOMPARE(TotpService::isImportImageFileName(fileName), isImage);
    }
};

} // namespace test_totp_links

QUILLBOX_TEST_GUILESS_MAIN(test_totp_links::TestTotpLinks)
#include "test_totp_links.moc"
