// The parts of the analysis that it spreads over threads of its own (LAPACK
// has its own): they share no state, and each one's result is independent of
// how its work is split.
#pragma once

namespace triage {

// One per core, at most 8.
unsigned helper_threads();

}  // namespace triage
