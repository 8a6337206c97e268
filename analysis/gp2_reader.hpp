// The .GP2 covariance file: free-format triples (row, column, value), one
// read per triple, each starting on a new line.  This is the largest input of
// a run (up to 10^8 lines), so a line of three plain numbers takes a fast
// path; every other line goes through the full free-format rules.
#pragma once

#include <cstdint>
#include <vector>

#include "console/text_file.hpp"

namespace triage {

struct GP2_Outcome {
  enum Kind {
    Complete,      // the file ended between triples
    Stopped,       // a triple could not be read; the rest was ignored
    Bad_Index,     // a row or column outside 1..2N (the file is refused)
    Bad_Diagonal,  // a diagonal value <= 0
  } kind = Complete;
  long triples = 0;   // triples stored
  long line = 0;      // the line where reading stopped or the bad triple ended
  std::int32_t i = 0, j = 0;
  double value = 0;
};

// Reads the triples of f into the zeroed 2N x 2N column-major matrix `full`,
// each value at (i, j) and (j, i); a later triple for the same pair replaces
// an earlier one.
GP2_Outcome read_GP2(rt::TextFile& f, std::int32_t n_GPS, std::vector<double>& full);

}  // namespace triage
