// The .GP2 covariance file: free-format triples (row, column, value), one
// read per triple, each starting on a new line.  This is the largest input of
// a run (up to 10^8 lines), so a line of three plain numbers takes a fast
// path; every other line goes through the full free-format rules.
//
// The file is read in chunks of whole lines, parsed on several threads and
// stored in file order, so the matrix and the outcome are those of one
// sequential reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace triage {

struct GP2_Outcome {
  enum Kind {
    Complete,      // the file ended between triples
    Stopped,       // a triple could not be read; the rest was ignored
    Bad_Index,     // a row or column outside 1..2N (the file is refused)
    Bad_Diagonal,  // a diagonal value <= 0
    Not_Opened,    // the file cannot be opened (or is a folder)
  } kind = Complete;
  long triples = 0;   // triples stored
  long line = 0;      // the line where reading stopped or the bad triple ended
  std::int32_t i = 0, j = 0;
  double value = 0;
};

// How the file is read: the threads that parse (1: the calling thread
// alone) and the size of the chunks they are handed.
struct GP2_Reading {
  unsigned threads = 1;
  std::size_t chunk_bytes = std::size_t{2} << 20;
};
// The threads of an ordinary run: one per core, at most 8.
GP2_Reading default_GP2_reading();

// Reads the triples of the file at path into the zeroed 2N x 2N column-major
// matrix `full`, each value at (i, j) and (j, i); a later triple for the same
// pair replaces an earlier one.
GP2_Outcome read_GP2(const std::string& path, std::int32_t n_GPS, std::span<double> full,
                     const GP2_Reading& how = default_GP2_reading());

}  // namespace triage
