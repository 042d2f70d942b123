/*
 * Walks the stack with backtrace and names each address through dladdr and the C++ demangler.
 * capture returns the frames already in the outermost-first order the event format expects.
 */
#include "core/crash/stack_trace.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace {

constexpr int kMaxFrames = 64;

ErrorTrackingStackFrame frameAt(void* address)
{
    ErrorTrackingStackFrame frame;
    frame.instructionAddress = reinterpret_cast<std::uintptr_t>(address);
    Dl_info info{};
    // When dladdr finds nothing, the frame keeps only its raw address.
    if (dladdr(address, &info) != 0) {
        frame.moduleAddress = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        if (info.dli_fname != nullptr)
            frame.module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
        if (info.dli_sname != nullptr)
            frame.function = StackTrace::demangled(info.dli_sname);
    }
    return frame;
}

} // namespace

std::vector<ErrorTrackingStackFrame> StackTrace::capture(int skippedFrames)
{
    std::array<void*, kMaxFrames> addresses{};
    // Holds at most 64 frames; backtrace fills in the innermost first, so a deeper stack loses its
    // outermost calls.
    const int count = backtrace(addresses.data(), kMaxFrames);
    // This function's own frame is never of interest.
    const int first = std::min(count, std::max(skippedFrames, 0) + 1);
    std::vector<ErrorTrackingStackFrame> frames;
    frames.reserve(static_cast<size_t>(count - first));
    // Walking backwards turns backtrace's innermost-first order into outermost-first.
    for (int index = count - 1; index >= first; --index)
        frames.push_back(frameAt(addresses[static_cast<size_t>(index)]));
    return frames;
}

QString StackTrace::demangled(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below; a plain C symbol
    // yields a nonzero status and is returned unchanged.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr)
        return QString::fromLatin1(name);
    QString result = QString::fromLatin1(readable);
    std::free(readable);
    return result;
}
