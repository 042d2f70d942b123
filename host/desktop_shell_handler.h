/*
 * Holds no state: a channel name and a static handle that main.cpp passes directly as the handler.
 */
#pragma once

#include "platform/method_channel.h"

// Answers the app's quillbox/desktop_shell channel.
class DesktopShellHandler
{
public:
    static QString channelName() { return QStringLiteral("quillbox/desktop_shell"); }

    static MethodResult handle(const MethodCall& call);
};
