#include "core/crash/crash_report_policy.h"

#include "core/text/text_trim.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kRedactedEmail = QStringLiteral("[redacted-email]");
const QString kRedactedSecret = QStringLiteral("[redacted-secret]");

const QRegularExpression& emailPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[A-Z0-9._%+-]+@[A-Z0-9.-]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A private key in PEM armour, whole; a message cut off inside the block loses everything after
// its start.
const QRegularExpression& privateKeyBlockPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(-----BEGIN [A-Z0-9 ]*PRIVATE KEY[A-Z ]*-----[\s\S]*?(?:-----END [A-Z0-9 ]*PRIVATE KEY[A-Z ]*-----|$))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A cookie header lists several "name=value" pairs with blanks between them: its whole line goes.
const QRegularExpression& cookieHeaderPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\b(?:set-)?cookie\s*:\s*+[^\r\n]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A listed word where a name part begins: at a word start, after an underscore (snake_case) or a
// digit ("1password"), after a percent escape (URL-encoded) or at a lower-to-upper case step
// (camelCase), but never inside a word such as "keyboard", "monkey" or "compass". Only the long
// words, which end no ordinary word, may also close a run of letters ("dbpassword"). The name may
// go on in camelCase or snake_case ("passwordHash", "token_id") and may close a quoted key, its
// quotation mark escaped when the JSON sits inside a quoted text. Then ":", "=", ":=", "=>" or
// their URL encodings with optional blanks (line breaks too), or " is ", and the value: a quoted
// string whole, an authorization scheme with its credentials, or a run of non-blanks. A bare
// "Bearer" takes the run of non-blanks after it, whatever it holds: "Bearer token=…" is one
// credential, not a name the second rule would still have to find. A run of non-blanks ends at an
// "&" that starts another "name=", as the next parameter of a query does ("expires_in=3600" is no
// part of the token before it); any other "&" belongs to the value. Repetitions are possessive and
// quoted strings unrolled: a backtracking repetition takes matcher stack for every step, and a long
// hostile value would exhaust it, which makes the match fail and the secret stay.
const QRegularExpression& secretAssignmentPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:(?:\b|(?<=[_0-9])|(?<=%[0-9A-F]{2})|(?-i:(?<=[a-z0-9])(?=[A-Z]))))"
                       R"((?:passphrase|password|passcode|passwd|pass|pwd|pin|secret|token|otp|clipboard|cookie)"
                       R"(|credential|authorization|bearer|api[_-]?key|key|verify[_-]?code))"
                       R"(|(?<=[a-z])(?:passphrase|password|passcode|passwd|secret|token|credential)))"
                       R"((?:(?-i:[A-Z][a-z0-9]*+)|_[a-z0-9]++)*+)"
                       R"((?<quote>(?:\\?["'])?)(?:\s*(?:=>|:=|[:=]|%3[AD])\s*|\s+is\s+))"
                       R"((?<value>"[^"\\]*+(?:\\.[^"\\]*+)*+"|'[^'\\]*+(?:\\.[^'\\]*+)*+')"
                       R"(|digest\s++[\w-]++=(?:"[^"\\]*+(?:\\.[^"\\]*+)*+"|[^\s,"]*+))"
                       R"((?:\s*+,\s*+[\w-]++=(?:"[^"\\]*+(?:\\.[^"\\]*+)*+"|[^\s,"]*+))*+)"
                       R"(|(?:bearer|basic|token)\s+\S+|(?:[^\s&]++|&(?![\w.-]++=))++))"
                       R"(|\bbearer\s++\S++)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The code an authorization server hands back in the address of a callback ("…?code=…&state=…",
// "…#code=…", or percent-encoded inside another address) and the code the account's bodies carry
// (a form body that starts with "code=", the JSON member "code" of the provider login): whoever
// holds it may redeem it. Only in these places: "error code: 13" and "exit code=3" are no secrets.
const QRegularExpression& accountCodePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:(?<=[?&#])|(?<![^\r\n]))code=[^&#\s]*+)"
                                                           R"(|(?<=%3F|%26|%23)code%3D(?:(?!%26)[^&#\s])*+)"
                                                           R"(|"code"\s*+:\s*+"[^"\\]*+(?:\\.[^"\\]*+)*+")"
                                                           R"(|\\"code\\"\s*+:\s*+\\"(?:[^"\\]|\\(?!"))*+\\")"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The export of an authenticator app that this app imports: its data carries every account's
// secret.
const QRegularExpression& migrationLinkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(otpauth-migration:\S*+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The user information of an address, "user:password@", with any characters in the password
// (the e-mail pattern would keep all but its last letters: "pa$$word@host" leaves "pa$$"). The
// user starts only where a run of its characters starts, and the password holds no colon, so no
// character is read more than twice however long the text.
const QRegularExpression& userInfoPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![^\s:/?#@\[\]"'<>(){},;|&=])[^\s:/?#@\[\]"'<>(){},;|&=]*+:[^\s:/?#@"']++@)"));
    return pattern;
}

// A passcode or PIN given with nothing but a blank between the word and its digits.
const QRegularExpression& spacedDigitsPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\b(?:passcode|pin)\s++\d++)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Credentials after a bare "Basic": one run of base64 with a digit, a sign, padding or a change
// of case in it, so that "Basic settings" stays.
const QRegularExpression& basicCredentialsPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(?i:basic)\s++(?=[A-Za-z0-9+/]*?(?:[0-9+/=]|[a-z][A-Z]))[A-Za-z0-9+/]++=*+)"));
    return pattern;
}

// A JSON web token on its own: three base64url parts joined by dots, the first a JSON object
// ("eyJ" is how "{\"" begins in base64).
const QRegularExpression& webTokenPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]*+\.[A-Za-z0-9_-]*+\.[A-Za-z0-9_-]*+)"));
    return pattern;
}

// A 32-byte key in base64 (the vault key's text form) or base64url, wherever it stands: 43
// characters and maybe the padding, in no longer run of either. A SHA-256 digest in hex is 64.
const QRegularExpression& bareKeyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![A-Za-z0-9+/_-])(?:[A-Za-z0-9+/]{43}|[A-Za-z0-9_-]{43})=?(?![A-Za-z0-9+/_=-]))"));
    return pattern;
}

// The pattern's word characters: ASCII letters, digits and the underscore.
bool isNameCharacter(QChar character)
{
    return character.unicode() < 128 && (character.isLetterOrNumber() || character == u'_');
}

bool isHexDigit(QChar character)
{
    return (character >= u'0' && character <= u'9') || (character >= u'a' && character <= u'f') ||
           (character >= u'A' && character <= u'F');
}

// "%3F" before `position`: the escape belongs to the text before the name, not to the name.
bool followsPercentEscape(const QString& text, qsizetype position)
{
    return position >= 3 && text.at(position - 3) == u'%' && isHexDigit(text.at(position - 2)) &&
           isHexDigit(text.at(position - 1));
}

// A match that starts inside a name ("app_lock_password", "accessToken") takes the whole name,
// and its opening quote (escaped or not) when the key is quoted, so no part of the name is left
// dangling.
qsizetype nameStart(const QString& text, const QRegularExpressionMatch& match)
{
    qsizetype start = match.capturedStart();
    while (start > 0 && isNameCharacter(text.at(start - 1)) && !followsPercentEscape(text, start))
        --start;
    const QString closingQuote = match.captured(u"quote");
    if (!closingQuote.isEmpty() && QStringView(text).first(start).endsWith(closingQuote))
        start -= closingQuote.size();
    return start;
}

// A passphrase is words with blanks between them: unquoted, it runs to the end of its line.
qsizetype assignmentEnd(const QString& text, const QRegularExpressionMatch& match)
{
    const qsizetype valueStart = match.capturedStart(u"value");
    if (valueStart < 0 || text.at(valueStart) == u'"' || text.at(valueStart) == u'\'' ||
        !QStringView(text).first(valueStart).sliced(match.capturedStart()).contains(u"passphrase", Qt::CaseInsensitive))
        return match.capturedEnd();
    const QStringView rest = QStringView(text).sliced(match.capturedEnd());
    const auto lineBreak = std::find_if(rest.begin(), rest.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    return match.capturedEnd() + (lineBreak - rest.begin());
}

// A stretch of the text that leaves as one marker.
struct Span
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool secret = true;
};

void addMatches(QList<Span>& spans, const QRegularExpression& pattern, const QString& text, bool secret)
{
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        spans.append(Span{match.capturedStart(), match.capturedEnd(), secret});
    }
}

// Every match where it starts, also inside an earlier one: in "Basic a/Basic b" the first value
// runs on over the second "Basic", whose value must still go.
void addOverlappingMatches(QList<Span>& spans, const QRegularExpression& pattern, const QString& text)
{
    qsizetype offset = 0;
    while (offset < text.size()) {
        const QRegularExpressionMatch match = pattern.match(text, offset);
        if (!match.hasMatch())
            return;
        spans.append(Span{match.capturedStart(), match.capturedEnd(), true});
        offset = match.capturedStart() + 1;
    }
}

// Every name is matched where it stands, also inside the value of a name before it: in
// "token=a,password= b" the first value runs on over the second name, which must still take its
// own value along.
void addSecretAssignments(QList<Span>& spans, const QString& text)
{
    qsizetype offset = 0;
    while (offset < text.size()) {
        const QRegularExpressionMatch match = secretAssignmentPattern().match(text, offset);
        if (!match.hasMatch())
            return;
        spans.append(Span{nameStart(text, match), assignmentEnd(text, match), true});
        offset = match.capturedStart() + 1;
    }
}

// The text with each span replaced by its marker. Spans that overlap become one, a secret when any
// of them is: no pattern's match hides a name or a value from another.
QString withSpansReplaced(const QString& text, QList<Span> spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    QString result;
    qsizetype copiedUpTo = 0;
    for (qsizetype i = 0; i < spans.size();) {
        Span merged = spans.at(i);
        for (++i; i < spans.size() && spans.at(i).start < merged.end; ++i) {
            merged.end = std::max(merged.end, spans.at(i).end);
            merged.secret = merged.secret || spans.at(i).secret;
        }
        result += QStringView(text).mid(copiedUpTo, merged.start - copiedUpTo);
        result += merged.secret ? kRedactedSecret : kRedactedEmail;
        copiedUpTo = merged.end;
    }
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

// Qt's regular expressions find nothing at all in text that is not valid UTF-16, so a single
// unpaired surrogate would let every secret through. Each one becomes U+FFFD first.
QString withLoneSurrogatesReplaced(const QString& text)
{
    QString repaired = text;
    for (qsizetype i = 0; i < repaired.size(); ++i) {
        const QChar unit = repaired.at(i);
        if (unit.isHighSurrogate() && i + 1 < repaired.size() && repaired.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            repaired[i] = QChar::ReplacementCharacter;
    }
    return repaired;
}

} // namespace

bool CrashReportPolicy::shouldEnable(bool analyticsEnabled, const std::optional<QString>& dsn)
{
    return analyticsEnabled && dsn && !TextTrim::trimmed(*dsn).isEmpty();
}

QString CrashReportPolicy::redact(const QString& text)
{
    // Every pattern reads the same text: one that replaced its matches first could take a name
    // into its marker ("ada@password=…" as an address, a cookie header up to the line break of
    // "token\n=\nvalue") and leave the value behind for the others.
    const QString repaired = withLoneSurrogatesReplaced(text);
    QList<Span> spans;
    addMatches(spans, privateKeyBlockPattern(), repaired, true);
    addMatches(spans, cookieHeaderPattern(), repaired, true);
    addSecretAssignments(spans, repaired);
    addMatches(spans, accountCodePattern(), repaired, true);
    addMatches(spans, migrationLinkPattern(), repaired, true);
    addMatches(spans, userInfoPattern(), repaired, true);
    addMatches(spans, spacedDigitsPattern(), repaired, true);
    addOverlappingMatches(spans, basicCredentialsPattern(), repaired);
    addMatches(spans, webTokenPattern(), repaired, true);
    addMatches(spans, bareKeyPattern(), repaired, true);
    addMatches(spans, emailPattern(), repaired, false);
    return withSpansReplaced(repaired, std::move(spans));
}

ErrorTrackingEvent CrashReportPolicy::scrubbed(ErrorTrackingEvent event)
{
    if (event.message)
        event.message = redact(*event.message);
    for (ErrorTrackingException& exception : event.exceptions)
        exception.value = redact(exception.value);
    for (auto& tag : event.tags)
        tag.second = redact(tag.second);
    return event;
}

std::optional<ErrorTrackingEvent> CrashReportPolicy::beforeSend(bool enabled, const ErrorTrackingEvent& event)
{
    if (!enabled)
        return std::nullopt;
    return scrubbed(event);
}
