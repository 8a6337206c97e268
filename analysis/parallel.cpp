/*
 * Threads draw part numbers from one shared atomic counter, so uneven parts balance themselves.
 */
#include "analysis/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace triage {

// An unknown core count, reported as 0, becomes 1.
unsigned helper_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

void run_in_parallel(std::size_t parts, unsigned threads, const std::function<void(std::size_t)>& f) {
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < parts;) f(k);
  };
  std::vector<std::thread> others;
  // 3 parts on 8 threads start 2 helpers beside the caller; 0 parts start none.
  const std::size_t extra = std::min<std::size_t>(std::max(1u, threads), parts) - (parts > 0);
  for (std::size_t t = 0; t < extra; ++t) others.emplace_back(take);
  take();
  for (std::thread& t : others) t.join();
}

}  // namespace triage
