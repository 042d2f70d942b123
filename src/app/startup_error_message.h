#pragma once

#include <QString>

class QMessageBox;

// What the user sees when the start-up failed before the app object exists: a plain message box
// in the system's language, whose closing ends the process with a failure status.
class StartupErrorMessage
{
public:
    static constexpr int kExitStatus = 1;

    // Opens the message without waiting for it and answers it; it deletes itself when closed.
    static QMessageBox* open(const QString& error);
};
