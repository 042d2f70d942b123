#pragma once

#include "autostart_entry.h"
#include "platform/method_channel.h"

// Answers the app's launch_at_startup channel from the autostart entry.
class LaunchAtStartupHandler
{
public:
    static QString channelName() { return QStringLiteral("launch_at_startup"); }

    explicit LaunchAtStartupHandler(AutostartEntry entry);

    MethodResult handle(const MethodCall& call);

private:
    bool isEnabled() const;

    AutostartEntry m_entry;
};
