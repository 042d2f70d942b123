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

    // E-mail addresses become "[redacted-email]", then every secret assignment ("password=…",
    // "token: …", "api_key is …", `"accessToken":"…"`, "app_lock_password=…") becomes
    // "[redacted-secret]", name and value together.
    static QString redact(const QString& text);

    static ErrorTrackingEvent scrubbed(ErrorTrackingEvent event);
    // The event as it may leave the machine: none while reports are off, otherwise scrubbed.
    static std::optional<ErrorTrackingEvent> beforeSend(bool enabled, const ErrorTrackingEvent& event);
};
