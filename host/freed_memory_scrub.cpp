// Every heap block is zeroed as it is freed. Text passes through many hands the app does not own:
// the toolkit's display copies of a line edit, the strings of a label, the clipboard's conversions;
// each is freed as an ordinary string and would otherwise keep its characters in free memory until
// the allocator hands the block out again. Qt allocates every string and byte array with malloc,
// realloc and free rather than operator new, and the C++ runtime's operator delete ends in free,
// so replacing free (and realloc, which frees the block it moves away from) reaches them all. The
// definitions in the executable take precedence over the C library's for every library loaded.
//
// Under AddressSanitizer the sanitizer owns the allocator: its own entry points do the freeing,
// and only blocks it reports as live are scrubbed, so its double-free and invalid-free reports
// stay as they were.

#include "address_sanitizer.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#if defined(QUILLBOX_ADDRESS_SANITIZER)
// The sanitizer's allocator interface; GCC ships no header for it.
extern "C" int __sanitizer_get_ownership(const volatile void* block);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* block);
extern "C" void __interceptor_free(void* block);
extern "C" void* __interceptor_realloc(void* block, std::size_t size);

namespace {

std::size_t liveSize(void* block)
{
    return __sanitizer_get_ownership(block) ? __sanitizer_get_allocated_size(block) : 0;
}

void release(void* block)
{
    __interceptor_free(block);
}

void* reallocateUnknown(void* block, std::size_t size)
{
    return __interceptor_realloc(block, size);
}

} // namespace
#else
extern "C" void __libc_free(void* block);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {

// A block that the C library mapped on its own (the second bit of the size word before it says so)
// is unmapped when freed, and the kernel hands out only zeroed pages: it needs no scrub, and
// scrubbing it would touch every page of a large reservation that was never used.
constexpr std::size_t kMappedOnItsOwn = 0x2;

std::size_t liveSize(void* block)
{
    const std::size_t sizeWord = static_cast<const std::size_t*>(block)[-1];
    return (sizeWord & kMappedOnItsOwn) != 0 ? 0 : malloc_usable_size(block);
}

void release(void* block)
{
    __libc_free(block);
}

void* reallocateUnknown(void* block, std::size_t size)
{
    return __libc_realloc(block, size);
}

} // namespace
#endif

extern "C" void free(void* block) noexcept
{
    if (block != nullptr)
        explicit_bzero(block, liveSize(block));
    release(block);
}

// A block that has to move is copied by hand, so that the old one goes through free() above; one
// that still has room stays where it is.
extern "C" void* realloc(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return std::malloc(size);
    const std::size_t held = liveSize(block);
    if (held == 0)
        return reallocateUnknown(block, size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    if (size <= held)
        return block;
    void* moved = std::malloc(size);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, held);
    free(block);
    return moved;
}
