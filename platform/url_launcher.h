#pragma once

#include <QUrl>

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;

    // False when no handler accepted the URL.
    virtual bool openUrl(const QUrl& url) = 0;
};
