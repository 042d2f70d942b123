/*
 * Reserves room for `size` UTF-16 characters. When that buffer is 32 MiB or more, it asks the
 * kernel to back the buffer's whole pages with huge pages.
 */
#include "core/text/large_text.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace LargeText {

QString withCapacity(qsizetype size)
{
    QString text;
    text.reserve(size);
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kFreshlyMappedBytes = std::uintptr_t(32) << 20;
    const auto bytes = std::uintptr_t(size) * sizeof(QChar);
    if (bytes >= kFreshlyMappedBytes) {
        const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(text.data());
        // Only whole pages inside the buffer are advised: the start is rounded up and the end
        // rounded down to the page size, so madvise never covers memory beyond the buffer.
        const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
        const std::uintptr_t end = (start + bytes) & ~(pageSize - 1);
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#endif
    return text;
}

} // namespace LargeText
