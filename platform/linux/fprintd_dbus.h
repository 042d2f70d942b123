#pragma once

#include <QDBusMessage>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcFprintd)

// The parts of fprintd's system-bus interface that fingerprint verification uses.
namespace FprintdDbus {

inline const QString kService = QStringLiteral("net.reactivated.Fprint");
inline const QString kDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
inline const QString kVerifyStatusSignal = QStringLiteral("VerifyStatus");

// fprintd reads an empty user name as the user who makes the call, which it learns from the bus
// itself rather than from anything the caller could claim.
inline const QString kCallingUser;

QDBusMessage managerCall(const QString& method);
QDBusMessage deviceCall(const QString& devicePath, const QString& method);

} // namespace FprintdDbus
