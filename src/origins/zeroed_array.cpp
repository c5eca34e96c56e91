#include "origins/zeroed_array.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace origins {

void* mapZeroedPages(std::size_t bytes) {
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return pages;
}

void unmapPages(void* pages, std::size_t bytes) { ::munmap(pages, bytes); }

// Should the system refuse to take the pages back, they are zeroed here.
void zeroPages(void* pages, std::size_t bytes) {
    if (::madvise(pages, bytes, MADV_DONTNEED) != 0) std::memset(pages, 0, bytes);
}

}  // namespace origins
