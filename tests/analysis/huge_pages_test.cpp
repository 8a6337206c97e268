#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/huge_pages.hpp"
#include "analysis/lapack.hpp"
#include "analysis/parallel.hpp"

namespace {

// The smaps record of the mapping that holds p ("" when none does).
std::string mapping_of(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::string line, record;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t lo = 0, hi = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> lo >> dash >> hi && dash == '-' && line.find(':') > line.find(' ')) {
      if (inside) break;
      inside = lo <= at && at < hi;
    }
    if (inside) record += line + "\n";
  }
  return record;
}

// The system's setting: "always", "madvise" or "never" ("" when it has none).
std::string huge_page_setting() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(f, text);
  const std::size_t open = text.find('['), close = text.find(']');
  return open == std::string::npos || close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

}  // namespace

TEST(HugePages, LargeArraysAreAlignedMarkedAndZero) {
  const std::size_t n = 3 * (triage::huge_page_bytes / sizeof(double)) + 5;
  triage::Matrix a(n);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % triage::huge_page_bytes, 0u);
  for (std::size_t k = 0; k < n; k += 4099) EXPECT_EQ(a[k], 0.0);
  a.back() = 2.5;
  a.assign(n, 1.0);
  EXPECT_EQ(a.back(), 1.0);
  // Marked for huge pages ("hg"), where the kernel has them at all.
  if (!huge_page_setting().empty()) {
    const std::string record = mapping_of(a.data());
    const std::size_t flags = record.find("VmFlags:");
    ASSERT_NE(flags, std::string::npos) << record;
    EXPECT_NE((record.substr(flags) + " ").find(" hg "), std::string::npos) << record;
  }
  // Small ones come from the heap and behave alike.
  triage::Matrix b(7, 3.0);
  b.push_back(4.0);
  EXPECT_EQ(b, (triage::Matrix{3, 3, 3, 3, 3, 3, 3, 4}));
}

TEST(HugePages, EigenSolutionTheSameOnEitherStorage) {
  // An order whose matrix and work arrays are large enough for huge pages.
  const std::size_t n = 600;
  std::vector<double> plain(n * n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) plain[j * n + i] = (i == j ? 3.0 : 0.0) + 1.0 / (1.0 + i + j);
  triage::Matrix huge(plain.begin(), plain.end());
  std::vector<double> w_plain, w_huge;
  ASSERT_EQ(triage::dsyevd_upper(static_cast<std::int64_t>(n), plain, w_plain), 0);
  ASSERT_EQ(triage::dsyevd_upper(static_cast<std::int64_t>(n), huge, w_huge), 0);
  EXPECT_EQ(w_plain, w_huge);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), huge.begin(), huge.end()));
}

TEST(Parallel, EveryPartOnce) {
  for (std::size_t parts : {0u, 1u, 3u, 40u}) {
    for (unsigned threads : {1u, 2u, 8u}) {
      std::vector<std::atomic<int>> seen(parts);
      triage::run_in_parallel(parts, threads, [&](std::size_t k) { ++seen[k]; });
      for (std::size_t k = 0; k < parts; ++k) EXPECT_EQ(seen[k].load(), 1) << parts << " " << threads;
    }
  }
}
