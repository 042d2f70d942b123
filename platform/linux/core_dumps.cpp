/*
 * Zeroes the core size limit and clears the dumpable flag; answers true only when both calls
 * succeed.
 */
#include "platform/linux/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool disableCoreDumps()
{
    const rlimit none{0, 0};
    const bool limited = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}
