#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

// One frame of a stack trace. The module is a file's base name only: a full path would name the
// user's home folder.
struct ErrorTrackingStackFrame
{
    QString function;
    QString module;
    quint64 instructionAddress = 0;
    // Where the module was loaded: with it the endpoint can map the address to a symbol.
    quint64 moduleAddress = 0;

    bool operator==(const ErrorTrackingStackFrame&) const = default;
};

struct ErrorTrackingException
{
    QString type;
    QString value;
    // How the error was caught: "std::terminate", "qFatal" or "captured".
    QString mechanism;
    bool handled = false;
    // Outermost call first, as the endpoint expects.
    std::vector<ErrorTrackingStackFrame> frames;

    bool operator==(const ErrorTrackingException&) const = default;
};

// What this client reports about an error. It has no room for a user, a request, extra data or
// breadcrumbs: the client collects none of them, so none can leak.
struct ErrorTrackingEvent
{
    QString eventId;
    QDateTime timestamp;
    // "fatal" for an error that ends the process, "error" otherwise.
    QString level;
    QString release;
    std::optional<QString> dist;
    QString environment;
    std::optional<QString> message;
    std::vector<ErrorTrackingException> exceptions;
    std::vector<std::pair<QString, QString>> tags;

    // The event payload of the envelope, platform "native".
    nlohmann::ordered_json toJson() const;

    bool operator==(const ErrorTrackingEvent&) const = default;
};
