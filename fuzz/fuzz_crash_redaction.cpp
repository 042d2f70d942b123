// Crash-report redaction with secrets planted in fuzzed text: each one after a listed name in one
// of its spellings, a separator, maybe a scheme and quotes, after a bare "Bearer" or "Basic", as
// the code of a callback address or of an account body, as a later word of a passphrase, as the
// digits after "passcode" or "PIN", inside an authenticator export link, the user information of
// an address or a JSON web token, or as a bare key. The text around them is the fuzzer's; none
// of the planted secrets may be left in what is sent.
#include "core/crash/crash_report_policy.h"
#include "fuzz_support.h"

#include <array>
#include <utility>

namespace {

// The input read from the front for choices and cut into the free text between the secrets.
class Choices
{
public:
    Choices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <typename List> const auto& pick(const List& list) { return list[next() % list.size()]; }

    // Up to `limit` bytes of free text.
    QString text(std::size_t limit)
    {
        const std::size_t length = std::min<std::size_t>(next() % (limit + 1), m_size - m_position);
        const QString piece = FuzzSupport::textOf(m_data + m_position, length);
        m_position += length;
        return piece;
    }

    std::uint8_t next() { return m_position < m_size ? m_data[m_position++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

const std::array kNames = {"passphrase", "password", "passcode", "passwd",    "pass",   "pwd",        "pin",
                           "secret",     "token",    "otp",      "clipboard", "cookie", "credential", "authorization",
                           "bearer",     "api_key",  "api-key",  "apikey",    "key",    "verifyCode", "verify_code"};

// How a listed name is spelled in the text: as itself, capitalised, in capitals, as a part of a
// camelCase or snake_case name, as a header, or after a digit.
QString spelled(const QString& name, std::uint8_t form)
{
    const QString capitalised = name.left(1).toUpper() + name.mid(1);
    switch (form % 9) {
    case 1:
        return capitalised;
    case 2:
        return name.toUpper();
    case 3:
        return QStringLiteral("access") + capitalised;
    case 4:
        return QStringLiteral("db_") + name;
    case 5:
        return name + QStringLiteral("Hash");
    case 6:
        return name + QStringLiteral("_id");
    case 7:
        return QStringLiteral("X-") + capitalised;
    case 8:
        return QStringLiteral("1") + name;
    default:
        return name;
    }
}

const std::array kNameQuotes = {"", "\"", "'", "\\\""};
const std::array kSeparators = {"=",   ":",   " = ",   " : ",   "=>",    " => ",  ":=",        " is ",
                                "%3D", "%3a", "\t=\t", "\n:\n", "\f=\f", "\v:\v", "\r\n=\r\n", ": \n "};
const std::array kSchemes = {"", "Bearer ", "basic ", "Token ", "bearer\n", "Digest realm=\"r\", response="};
const std::array kValueQuotes = {"", "\"", "'", "\\\""};
// Before and after a planted code: a member of an account body, plain or inside a quoted text, or
// a parameter of an address.
const std::array<std::pair<const char*, const char*>, 7> kCodeForms = {{
    {"{\"code\":\"", "\"}"},
    {"{\"code\" : \"", "\"}"},
    {"{\"verifyCode\":\"", "\"}"},
    {"\\\"code\\\":\\\"", "\\\""},
    {"\ncode=", "&state=s1"},
    {"http://127.0.0.1:8080/#code=", "&state=s1"},
    {"/login?next=%2Fcb%3Fcode%3D", "%26state%3Ds1"},
}};
// What stands between the free text and a planted secret, so that the name starts a word.
const std::array kBoundaries = {" ", "\n", "\r\n", "\t", "\f", ", ", ";", "(", "[", "{", "&", "?", "/", "|", "<"};

// One planted secret with what announces it. A bare key is the secret itself in the text form of
// a vault key, which stands apart from the text around it only by blanks.
QString planted(Choices& choices, QString& secret)
{
    switch (choices.next() % 24) {
    case 0:
        return QString::fromLatin1(choices.pick(std::array{"Bearer ", "bearer\t", "BEARER\n "})) + secret;
    case 1:
        return QStringLiteral("http://127.0.0.1:8080/?code=") + secret + QStringLiteral("&state=s1");
    case 2:
        return QStringLiteral("passphrase") + QString::fromLatin1(choices.pick(kSeparators)) +
               QStringLiteral("correct horse ") + secret;
    case 3:
        secret = (secret + QString(43, u'A')).first(43) + u'=';
        return u' ' + secret + u' ';
    case 4:
        return QStringLiteral("otpauth-migration://offline?data=") + secret;
    case 5:
        return choices.next() % 2 ? QStringLiteral("https://ada:") + secret + QStringLiteral("!@host")
                                  : QStringLiteral("ada:pa$$") + secret + QStringLiteral("@host");
    case 6:
    case 7: {
        const auto& [before, after] = choices.pick(kCodeForms);
        return QString::fromLatin1(before) + secret + QString::fromLatin1(after);
    }
    case 8:
        secret = QStringLiteral("7382%1914").arg(secret.mid(2, 1));
        return QString::fromLatin1(choices.pick(std::array{"passcode ", "PIN: ", "pin\t"})) + secret;
    case 9:
        return QString::fromLatin1(choices.pick(std::array{"Basic ", "basic\t", "BASIC\n "})) + secret;
    case 10:
        return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + secret + QStringLiteral(".c2ln");
    case 11:
        secret = (secret + QString::fromLatin1(choices.pick(std::array{"", "-", "_"})) + QString(43, u'A')).first(43);
        return u' ' + secret + u' ';
    default:
        break;
    }
    // One choice per statement: the order of the choices is the order of the input's bytes.
    const QString quote = QString::fromLatin1(choices.pick(kNameQuotes));
    const QString listed = QString::fromLatin1(choices.pick(kNames));
    const QString name = spelled(listed, choices.next());
    const QString separator = QString::fromLatin1(choices.pick(kSeparators));
    const QString scheme = QString::fromLatin1(choices.pick(kSchemes));
    // Digest parameters are quoted with plain quotation marks, if at all.
    const QString valueQuote = scheme.startsWith(u'D') ? QString::fromLatin1(choices.pick(std::array{"", "\""}))
                                                       : QString::fromLatin1(choices.pick(kValueQuotes));
    return quote + name + quote + separator + scheme + valueQuote + secret + valueQuote;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Choices choices(data, size);
    const int count = 1 + choices.next() % 3;
    QStringList secrets;
    QString text = choices.text(64);
    for (int i = 0; i < count; ++i) {
        QString secret = QStringLiteral("Zq%1Wv7Plnt").arg(i);
        text += QString::fromLatin1(choices.pick(kBoundaries));
        text += planted(choices, secret);
        secrets.append(secret);
        text += QString::fromLatin1(choices.pick(kBoundaries));
        text += choices.text(64);
    }
    // A secret the free text spells out itself is no planted one.
    for (const QString& secret : secrets) {
        if (text.count(secret) != 1)
            return 0;
    }

    const QString redacted = CrashReportPolicy::redact(text);
    for (const QString& secret : secrets) {
        if (redacted.contains(secret)) {
            std::fprintf(stderr, "text: %s\nredacted: %s\n", qPrintable(text), qPrintable(redacted));
            FuzzSupport::fail("no planted secret survives the redaction");
        }
    }
    // And the bare input, as a crash message would be: read without fault.
    CrashReportPolicy::redact(FuzzSupport::textOf(data, size));
    return 0;
}
