/*
 * Answers presentQuickSearch by calling MainHostWindow::presentQuickSearch and returning success;
 * other methods get notImplemented.
 */
#include "desktop_shell_handler.h"

#include "main_host_window.h"

MethodResult DesktopShellHandler::handle(const MethodCall& call)
{
    if (call.method != QStringLiteral("presentQuickSearch"))
        return MethodResult::notImplemented();
    MainHostWindow::presentQuickSearch();
    return MethodResult::success();
}
