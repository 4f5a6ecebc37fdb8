// An allocator for the parser's few large buffers: blocks of 2 MiB and more
// are mapped directly and marked for transparent huge pages, so filling them
// costs one page fault per 2 MiB instead of one per 4 KiB. The byte buffer
// can also hold a file mapped in place of reading it.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kestro::net {

template <class T>
struct LargeAllocator {
  using value_type = T;
  static constexpr std::size_t kMapped = 2u << 20;

  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMapped) return std::allocator<T>().allocate(n);
    // Whole huge pages on huge-page boundaries: a mapping's unaligned head
    // and tail would be filled 4 KiB at a time, each page its own fault.
    const std::size_t length = mapped_length(bytes);
    void* p = mmap(nullptr, length + kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    char* const base = static_cast<char*>(p);
    const std::size_t head = (kMapped - reinterpret_cast<std::uintptr_t>(p) % kMapped) % kMapped;
    char* const aligned = base + head;
    if (head > 0) munmap(base, head);
    munmap(aligned + length, kMapped - head);
    madvise(aligned, length, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(aligned);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMapped) {
      std::allocator<T>().deallocate(p, n);
    } else {
      munmap(p, mapped_length(bytes));
    }
  }
  static std::size_t mapped_length(std::size_t bytes) { return (bytes + kMapped - 1) & ~(kMapped - 1); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

// A byte buffer that grows without clearing what it adds: its owner writes
// every byte it keeps.
class UninitializedBuffer {
 public:
  UninitializedBuffer() = default;
  UninitializedBuffer(UninitializedBuffer&& other) noexcept { swap(other); }
  UninitializedBuffer& operator=(UninitializedBuffer&& other) noexcept {
    UninitializedBuffer gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~UninitializedBuffer() { release(); }

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // At least `wanted` bytes of room; the content is kept.
  void reserve(std::size_t wanted) {
    if (wanted <= capacity_) return;
    const std::size_t grown = std::max(wanted, capacity_ + capacity_ / 2);
    char* fresh = LargeAllocator<char>().allocate(grown);
    if (size_ != 0) std::memcpy(fresh, data_, size_);
    release();
    data_ = fresh;
    capacity_ = grown;
  }
  void set_size(std::size_t size) { size_ = size; }  // never beyond capacity()

  // The first `bytes` of an open file as the room of an empty buffer, mapped
  // read-only instead of read: the page cache's own pages, with no copy and
  // no fresh pages for the kernel to clear. The size stays 0 (the owner
  // grows it as it goes, and never writes there: growing beyond moves the
  // bytes to fresh room). The file must not shrink while the buffer lives.
  // False, and nothing changed, when the file cannot be mapped.
  bool map_file(int fd, std::size_t bytes) {
    if (data_ != nullptr || bytes == 0) return false;
    void* p = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<char*>(p);
    capacity_ = bytes;
    mapped_ = true;
    return true;
  }

 private:
  void swap(UninitializedBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mapped_, other.mapped_);
  }
  void release() noexcept {
    if (data_ == nullptr) return;
    if (mapped_) {
      munmap(data_, capacity_);
    } else {
      LargeAllocator<char>().deallocate(data_, capacity_);
    }
    data_ = nullptr;
    mapped_ = false;
  }

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // a file's pages (map_file) rather than allocated
};

// Asks for transparent huge pages on the whole pages inside a large buffer
// allocated elsewhere (a result text about to be filled), to spare one page
// fault per 4 KiB.
inline void advise_huge_pages(void* start, std::size_t bytes) {
  if (bytes < (4u << 20)) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t head = (page - address % page) % page;  // up to the first whole page
  const std::uintptr_t tail = (address + bytes) % page;        // after the last one
  if (bytes > head + tail) ::madvise(static_cast<char*>(start) + head, bytes - head - tail, MADV_HUGEPAGE);
}

}  // namespace kestro::net
