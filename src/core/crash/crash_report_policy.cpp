#include "core/crash/crash_report_policy.h"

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

// A listed word where a name part begins: at a word start, after an underscore (snake_case) or at
// a lower-to-upper case step (camelCase), but never inside a word such as "keyboard" or "monkey".
// It may close a quoted key. Then ":" or "=" with optional blanks, or " is ", and the value: a
// quoted string whole, an authorization scheme with its credentials, or a run of non-blanks.
const QRegularExpression& secretAssignmentPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:\b|(?<=_)|(?-i:(?<=[a-z0-9])(?=[A-Z]))))"
            R"((?:password|passcode|secret|token|otp|clipboard|credential|authorization|bearer|api[_-]?key|key))"
            R"((["']?)(?:\s*[:=]\s*|\s+is\s+))"
            R"((?:"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|(?:bearer|basic)\s+\S+|\S+))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The pattern's word characters: ASCII letters, digits and the underscore.
bool isNameCharacter(QChar character)
{
    return character.unicode() < 128 && (character.isLetterOrNumber() || character == u'_');
}

// A match that starts inside a name ("app_lock_password", "accessToken") takes the whole name,
// and its opening quote when the key is quoted, so no part of the name is left dangling.
qsizetype nameStart(const QString& text, const QRegularExpressionMatch& match)
{
    qsizetype start = match.capturedStart();
    while (start > 0 && isNameCharacter(text.at(start - 1)))
        --start;
    const QString closingQuote = match.captured(1);
    if (!closingQuote.isEmpty() && start > 0 && text.at(start - 1) == closingQuote.at(0))
        --start;
    return start;
}

QString redactSecretAssignments(const QString& text)
{
    QString result;
    qsizetype copiedUpTo = 0;
    auto matches = secretAssignmentPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = std::max(nameStart(text, match), copiedUpTo);
        result += QStringView(text).mid(copiedUpTo, start - copiedUpTo);
        result += kRedactedSecret;
        copiedUpTo = match.capturedEnd();
    }
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

} // namespace

bool CrashReportPolicy::shouldEnable(bool analyticsEnabled, const std::optional<QString>& dsn)
{
    return analyticsEnabled && dsn && !dsn->trimmed().isEmpty();
}

QString CrashReportPolicy::redact(const QString& text)
{
    QString withoutEmails = text;
    withoutEmails.replace(emailPattern(), kRedactedEmail);
    return redactSecretAssignments(withoutEmails);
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
