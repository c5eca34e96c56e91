#pragma once
// A fixed array of N cells held in zeroed pages taken from the system as they
// are written: a table over the whole data segment costs memory only where the
// editor's text reaches, and setting it back to zeros gives the pages back
// instead of filling them. A cell's empty value is the one of all zero bytes.
#include <cstddef>
#include <type_traits>

namespace origins {

void* mapZeroedPages(std::size_t bytes);
void unmapPages(void* pages, std::size_t bytes);
// Every byte zero again: the pages go back to the system.
void zeroPages(void* pages, std::size_t bytes);

template <class T, std::size_t N>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ZeroedArray() : cells_(static_cast<T*>(mapZeroedPages(bytes))) {}
    ~ZeroedArray() { unmapPages(cells_, bytes); }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    [[gnu::always_inline]] T& operator[](std::size_t at) { return cells_[at]; }
    [[gnu::always_inline]] const T& operator[](std::size_t at) const { return cells_[at]; }
    T* data() { return cells_; }
    const T* data() const { return cells_; }
    T* begin() { return cells_; }
    T* end() { return cells_ + N; }
    void clear() { zeroPages(cells_, bytes); }

private:
    static constexpr std::size_t bytes = N * sizeof(T);
    T* cells_;
};

}  // namespace origins
