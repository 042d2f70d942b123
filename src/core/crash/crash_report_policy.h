#pragma once

#include "core/crash/error_tracking_event.h"

#include <QString>
#include <optional>

// Whether crash reports may go out, and what is stripped from them first. The redaction runs on
// every text of an event that could quote user data: the message, each exception's value and
// the tag values. Stack traces stay: they hold code locations only.
class CrashReportPolicy
{
public:
    // True exactly when the switch is on and the DSN, trimmed, is not empty.
    static bool shouldEnable(bool analyticsEnabled, const std::optional<QString>& dsn);

    // Private-key blocks, cookie headers to the end of their line (or of the next, when the value
    // starts there) and every secret assignment ("password=…", "token: …", "api_key is …",
    // `"accessToken":"…"`, `"verifyCode":"…"`, "'pwd' => '…'", "token%3D…", "PIN: …",
    // "Authorization: Digest …", a bare "Bearer …" or "Basic …"), name and value together, become
    // "[redacted-secret]", and so do the codes of the account's addresses and bodies ("?code=",
    // "#code=", "%3Fcode%3D", a body that starts with "code=", `"code":"…"`), "passcode 123456",
    // the user information of an address ("ada:pa$$word@"), authenticator export links, JSON web
    // tokens and bare 32-byte keys in base64 or base64url; e-mail addresses become
    // "[redacted-email]". What any two of these take in common becomes one "[redacted-secret]". A
    // value in a query ends where the next parameter begins.
    // Text that is not valid UTF-16 is repaired first rather than passed through.
    static QString redact(const QString& text);

    static ErrorTrackingEvent scrubbed(ErrorTrackingEvent event);
    // The event as it may leave the machine: none while reports are off, otherwise scrubbed.
    static std::optional<ErrorTrackingEvent> beforeSend(bool enabled, const ErrorTrackingEvent& event);
};
