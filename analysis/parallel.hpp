// The parts of the analysis that it spreads over threads of its own (LAPACK
// has its own): they share no state, and each one's result is independent of
// how its work is split.
#pragma once

#include <cstddef>
#include <functional>

namespace triage {

// One per core, at most 8.
unsigned helper_threads();

// f(0) to f(parts - 1), each once, on up to `threads` threads (the calling
// one among them); returns when all are done.  f must not throw.
void run_in_parallel(std::size_t parts, unsigned threads, const std::function<void(std::size_t)>& f);

}  // namespace triage
