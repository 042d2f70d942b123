#pragma once

// QUILLBOX_ADDRESS_SANITIZER is defined where AddressSanitizer owns the allocator: gcc says so by a
// macro of its own, clang before version 15 only by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define QUILLBOX_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLBOX_ADDRESS_SANITIZER
#endif
#endif
