#include "analysis/parallel.hpp"

#include <algorithm>
#include <thread>

namespace triage {

unsigned helper_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

}  // namespace triage
