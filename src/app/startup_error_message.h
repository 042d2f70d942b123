#pragma once

#include "app/startup_sequence.h"

class QMessageBox;

// What the user sees when the start-up failed before the app object exists: a plain message box
// in the system's language, whose closing ends the process with a failure status.
class StartupErrorMessage
{
public:
    static constexpr int kExitStatus = 1;

    // Opens the message without waiting for it and answers it; it deletes itself when closed. It
    // says what is wrong and what to do about it, in plain words, where the failing facility knows
    // the cause, and the error's own text only for a failure nobody classified; the technical text
    // otherwise stays in the log.
    static QMessageBox* open(const StartupSequence::Failure& failure);
};
