// Storage for the large arrays of the analysis (the covariance, its
// eigenvectors and the eigen-solver's work) on transparent huge pages where
// the system gives them: an array of at least one huge page is mapped on its
// own, aligned to the huge-page size, and marked for huge pages before its
// first touch.  Where the system gives none (or only small pages), the same
// memory is simply made of small pages; the values are the same either way.
// Smaller arrays come from the ordinary heap.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace triage {

inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

// Throws std::bad_alloc when the memory cannot be had.
void* huge_page_allocate(std::size_t bytes);
void huge_page_release(void* p, std::size_t bytes) noexcept;

template <class T>
struct Huge_Page_Allocator {
  using value_type = T;
  Huge_Page_Allocator() noexcept = default;
  template <class U>
  Huge_Page_Allocator(const Huge_Page_Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(huge_page_allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { huge_page_release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Huge_Page_Allocator<U>&) const noexcept {
    return true;
  }
};

// A dense column-major matrix (or any large array of reals) on huge pages.
using Matrix = std::vector<double, Huge_Page_Allocator<double>>;

}  // namespace triage
