#pragma once

#include "core/crash/error_tracking_event.h"

#include <QString>
#include <vector>

// The calling thread's stack, from the process's own symbol tables. Frames name the module by its
// base name only, so no path (and no user name inside one) leaves the machine.
class StackTrace
{
public:
    // Outermost call first; the innermost `skippedFrames` frames below the caller are left out.
    static std::vector<ErrorTrackingStackFrame> capture(int skippedFrames = 0);
    // The readable form of a mangled C++ name, or the name itself when it is not one.
    static QString demangled(const char* name);
};
