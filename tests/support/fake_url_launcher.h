/*
 * Records every URL it is asked to open and answers with `accept`.
 */
#pragma once

#include "platform/url_launcher.h"

#include <QList>

struct FakeUrlLauncher : UrlLauncher
{
    QList<QUrl> opened;
    bool accept = true;

    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return accept;
    }
};
