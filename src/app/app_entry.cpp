#include "app/app_entry.h"

#include "services/clipboard_service.h"

#include <QCoreApplication>
#include <QMainWindow>

namespace QuillboxApp {

bool start(QMainWindow& window)
{
    // The user was promised the clipboard would be cleared; quitting early keeps that promise.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &ClipboardService::flushPendingWipe);
    window.show();
    return true;
}

} // namespace QuillboxApp
