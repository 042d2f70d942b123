/*
 * Declares the UrlLauncher that hands URLs to the desktop environment.
 */
#pragma once

#include "platform/url_launcher.h"

class DesktopUrlLauncher : public UrlLauncher
{
public:
    bool openUrl(const QUrl& url) override;
};
