#include "analysis/huge_pages.hpp"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

#include "analysis/parallel.hpp"

namespace triage {

namespace {

std::size_t round_up(std::size_t bytes) { return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes; }

// The kernel clears each page of a mapping when it is first touched; for the
// covariance of a large run, on one thread, that took longer than parsing the
// whole .GP2 file.  So a large mapping is faulted in here, a part per thread.
// Where the kernel cannot do that on request, the pages come at their first
// touch as before.
void fault_in(char* p, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::size_t part = 16 * huge_page_bytes;
  const std::size_t parts = (length + part - 1) / part;
  run_in_parallel(parts, helper_threads(), [&](std::size_t k) {
    const std::size_t begin = k * part;
    madvise(p + begin, std::min(part, length - begin), MADV_POPULATE_WRITE);
  });
#else
  (void)p;
  (void)length;
#endif
}

}  // namespace

void* huge_page_allocate(std::size_t bytes) {
  if (bytes < huge_page_bytes) return ::operator new(bytes);
  // Map one huge page more than needed, then give back the unaligned head
  // and the tail.
  const std::size_t length = round_up(bytes);
  if (length < bytes) throw std::bad_alloc();
  void* raw = mmap(nullptr, length + huge_page_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t tail = start + length + huge_page_bytes - (aligned + length);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* p = reinterpret_cast<void*>(aligned);
  // Refused where the kernel has no transparent huge pages: the mapping
  // then stays one of small pages.
  madvise(p, length, MADV_HUGEPAGE);
  fault_in(static_cast<char*>(p), length);
  return p;
}

void huge_page_release(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes < huge_page_bytes) {
    ::operator delete(p);
    return;
  }
  munmap(p, round_up(bytes));
}

}  // namespace triage
