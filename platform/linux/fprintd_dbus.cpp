/*
 * Builds method calls for fprintd: one to its fixed manager object, or one to a device object at a
 * path the caller gives. Nothing is sent here.
 */
#include "platform/linux/fprintd_dbus.h"

Q_LOGGING_CATEGORY(lcFprintd, "quillbox.biometrics")

namespace FprintdDbus {

QDBusMessage managerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, QStringLiteral("/net/reactivated/Fprint/Manager"),
                                          QStringLiteral("net.reactivated.Fprint.Manager"), method);
}

QDBusMessage deviceCall(const QString& devicePath, const QString& method)
{
    return QDBusMessage::createMethodCall(kService, devicePath, kDeviceInterface, method);
}

} // namespace FprintdDbus
