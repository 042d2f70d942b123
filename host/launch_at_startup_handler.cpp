#include "launch_at_startup_handler.h"

#include "platform/platform_error.h"

#include <QCborMap>
#include <QDebug>
#include <utility>

LaunchAtStartupHandler::LaunchAtStartupHandler(AutostartEntry entry) : m_entry(std::move(entry)) {}

bool LaunchAtStartupHandler::isEnabled() const
{
    // The question always gets a bool: an entry the desktop cannot read does not start the app
    // either, so it reads as switched off.
    try {
        return m_entry.isEnabled();
    } catch (const PlatformError& error) {
        qWarning().noquote() << QStringLiteral("launchAtStartupIsEnabled: reading as disabled: ") +
                                    QString::fromUtf8(error.what());
        return false;
    }
}

MethodResult LaunchAtStartupHandler::handle(const MethodCall& call)
{
    // A failure is answered as an error rather than swallowed: the app keeps its switch and tray
    // tick at the old state only when it learns that the change did not happen.
    try {
        if (call.method == QStringLiteral("launchAtStartupIsEnabled"))
            return MethodResult::success(isEnabled());
        if (call.method == QStringLiteral("launchAtStartupSetEnabled")) {
            const QCborValue wanted = call.arguments.toMap().value(QStringLiteral("setEnabledValue"));
            if (wanted.isBool())
                m_entry.setEnabled(wanted.toBool());
            return MethodResult::success();
        }
    } catch (const PlatformError& error) {
        return MethodResult::error(QStringLiteral("autostart_failed"), QString::fromUtf8(error.what()));
    }
    return MethodResult::notImplemented();
}
