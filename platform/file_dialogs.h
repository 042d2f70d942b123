#pragma once

#include "platform/async_reply.h"

#include <QString>
#include <QStringList>

struct FileDialogRequest
{
    QString title;
    QString suggestedName;
    QStringList nameFilters;
};

// Native dialogs to pick a file. The reply carries the chosen path, or the empty text when the
// user cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    virtual void saveFile(const FileDialogRequest& request, AsyncReply<QString> reply) = 0;
    virtual void openFile(const FileDialogRequest& request, AsyncReply<QString> reply) = 0;
};
