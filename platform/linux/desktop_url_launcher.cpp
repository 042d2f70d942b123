/*
 * Opens valid URLs with the desktop's default handler; an invalid URL answers false.
 */
#include "platform/linux/desktop_url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::openUrl(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
