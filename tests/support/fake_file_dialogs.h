#pragma once

#include "platform/file_dialogs.h"

// Answers every dialog at once with the path a test chose; the empty path is a cancelled dialog.
class FakeFileDialogs : public FileDialogs
{
public:
    void saveFile(const FileDialogRequest& request, AsyncReply<QString> reply) override
    {
        m_lastRequest = request;
        reply(m_answer);
    }
    void openFile(const FileDialogRequest& request, AsyncReply<QString> reply) override
    {
        m_lastRequest = request;
        reply(m_answer);
    }

    void answerWith(const QString& path) { m_answer = path; }
    const FileDialogRequest& lastRequest() const { return m_lastRequest; }

private:
    QString m_answer;
    FileDialogRequest m_lastRequest;
};
