#pragma once

#include "platform/file_dialogs.h"

// The file dialogs of Qt (the desktop's own where a platform theme provides them), opened with
// open() over the active window: they never run an event loop of their own.
class QtFileDialogs : public FileDialogs
{
public:
    void saveFile(const FileDialogRequest& request, AsyncReply<QString> reply) override;
    void openFile(const FileDialogRequest& request, AsyncReply<QString> reply) override;
};
