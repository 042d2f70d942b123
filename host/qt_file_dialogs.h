#pragma once

#include "file_dialogs.h"

// Qt's file dialogs over the active window, opened without a nested event loop.
class QtFileDialogs : public FileDialogs
{
public:
    void saveFile(const FileDialogRequest& request, AsyncReply<QString> reply) override;
    void openFile(const FileDialogRequest& request, AsyncReply<QString> reply) override;
};
