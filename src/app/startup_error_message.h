#pragma once

#include "app/startup_sequence.h"

#include <QString>

class AppLocalizations;
class QMessageBox;

// What the user sees when the start-up failed before the app object exists: a plain message box
// in the system's language, whose closing ends the process with a failure status.
class StartupErrorMessage
{
public:
    static constexpr int kExitStatus = 1;

    // What is wrong and what to do about it, in plain words, where the failing facility knows the
    // cause; the error's own text only for a failure nobody classified. The technical text
    // otherwise stays in the log.
    static QString text(const AppLocalizations& messages, const StartupSequence::Failure& failure);

    // Opens the message without waiting for it and answers it; it deletes itself when closed.
    static QMessageBox* open(const StartupSequence::Failure& failure);
};
