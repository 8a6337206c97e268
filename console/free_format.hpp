// Free-format (list-directed) reading of 32-bit integers and reals.
//
// Values are separated by blanks, TABs, commas or line ends.  Two commas in a
// row (or a comma before the first value) give a null value: its target keeps
// its old content.  A slash ends the read at once; the targets not reached
// keep their old content too.  "r*c" stands for r copies of the value c and
// "r*" for r null values.  Once the last target is filled, the rest of the
// line is dropped, so the next file read starts at the beginning of the next
// line.  A value that does not read as a number of its target's type makes the
// read Bad; running out of lines before every target is reached (or filled by
// a null) makes it End.  The targets assigned before a failure keep their new
// values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/text_file.hpp"

namespace rt {

enum class FreeStatus { Ok, End, Bad };

// One variable to be read: a real or a 32-bit integer.
class FreeTarget {
 public:
  FreeTarget(double& v) noexcept : p_(&v), real_(true) {}
  FreeTarget(std::int32_t& v) noexcept : p_(&v), real_(false) {}

  // Reads the token (no separators in it) into the variable; false when it
  // is not a number of the variable's type (the variable is then unchanged).
  bool assign(std::string_view token) const;

 private:
  friend struct FreeScan;
  void* p_;
  bool real_;
};

// A read of one line already taken as text: it never continues onto another
// line, so a line holding too few values gives End.
FreeStatus read_free(std::string_view line, std::initializer_list<FreeTarget> targets);
FreeStatus read_free(std::string_view line, std::span<double> values);
FreeStatus read_free(std::string_view line, std::span<std::int32_t> values);

// A read from a file: it starts at the next line of f and continues onto the
// following lines while values are missing.  A read error of the file is Bad.
FreeStatus read_free(TextFile& f, std::initializer_list<FreeTarget> targets);
FreeStatus read_free(TextFile& f, std::span<double> values);
FreeStatus read_free(TextFile& f, std::span<std::int32_t> values);

}  // namespace rt
