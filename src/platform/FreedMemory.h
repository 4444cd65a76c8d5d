// Giving the memory the allocator holds free back to the system, where the C library can: a
// large list or file read and let go frees hundreds of MB, which would otherwise stay with the
// process for whatever it allocates next. Under AddressSanitizer the C library's allocator is
// not the one in use, and trimming it from several threads has been seen to crash: nothing is
// done there.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TELMARO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELMARO_ADDRESS_SANITIZER 1
#endif
#endif

namespace telmaro {

inline void giveBackFreedMemory() {
#if defined(__GLIBC__) && !defined(TELMARO_ADDRESS_SANITIZER)
  ::malloc_trim(0);
#endif
}

}  // namespace telmaro
