#include "analysis/gp2_reader.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "console/free_format.hpp"

namespace triage {

namespace {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// p at the start of the next value: blanks, at most one comma, blanks.
// False when a second comma (a null value) or a slash would follow.
inline bool separator(const char*& p, const char* end, bool first) {
  while (p < end && is_blank(*p)) ++p;
  if (!first && p < end && *p == ',') {
    ++p;
    while (p < end && is_blank(*p)) ++p;
  }
  return p < end && *p != ',' && *p != '/';
}

inline bool value_end(const char* p, const char* end) {
  return p == end || is_blank(*p) || *p == ',';
}

// An unsigned index of at most nine digits.
inline bool plain_index(const char*& p, const char* end, std::int32_t& v) {
  const char* b = p;
  std::int32_t x = 0;
  while (p < end && *p >= '0' && *p <= '9' && p - b < 9) x = x * 10 + (*p++ - '0');
  if (p == b || !value_end(p, end)) return false;
  v = x;
  return true;
}

// A real that std::from_chars reads in full and that holds only digits, a
// point, an exponent letter e/E and signs (no inf, nan or hex forms, and no
// Fortran-only forms such as D exponents, which go the full way).
inline bool plain_real(const char*& p, const char* end, double& v) {
  const char* b = p;
  while (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '-' ||
                     *p == '+'))
    ++p;
  if (p == b || !value_end(p, end) || *b == '+') return false;
  double x = 0;
  auto r = std::from_chars(b, p, x);
  if (r.ec != std::errc() || r.ptr != p) return false;
  v = x;
  return true;
}

// The fast path: "i j value" with blank or single-comma separators; what
// follows the third value is dropped, as in any free-format read.
inline bool plain_triple(std::string_view line, std::int32_t& i, std::int32_t& j, double& v) {
  const char* p = line.data();
  const char* end = p + line.size();
  std::int32_t a, b;
  double x;
  if (!separator(p, end, true) || !plain_index(p, end, a)) return false;
  if (!separator(p, end, false) || !plain_index(p, end, b)) return false;
  if (!separator(p, end, false) || !plain_real(p, end, x)) return false;
  i = a;
  j = b;
  v = x;
  return true;
}

bool all_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

GP2_Outcome read_GP2(rt::TextFile& f, std::int32_t n_GPS, std::vector<double>& full) {
  GP2_Outcome out;
  const std::int64_t n2 = 2 * static_cast<std::int64_t>(n_GPS);
  const std::size_t ld = static_cast<std::size_t>(n2);
  std::int32_t i = 0, j = 0;
  double value = 0;
  std::string joined;
  for (;;) {
    std::string_view line;
    rt::TextFile::Status s = f.next(line);
    if (s != rt::TextFile::Status::Ok) {
      if (s == rt::TextFile::Status::Error) {
        out.kind = GP2_Outcome::Stopped;
        out.line = f.line_number() + 1;
      }
      break;
    }
    if (!plain_triple(line, i, j, value)) {
      // The full rules.  A read that runs out of values on this line goes on
      // with the next lines, which a line end joins like a blank.
      const long first_line = f.line_number();
      const std::int32_t i0 = i, j0 = j;
      const double v0 = value;
      joined.assign(line);
      rt::FreeStatus st;
      for (;;) {
        i = i0;
        j = j0;
        value = v0;
        st = rt::read_free(joined, {i, j, value});
        if (st != rt::FreeStatus::End) break;
        std::string_view more;
        if (f.next(more) != rt::TextFile::Status::Ok) break;
        if (all_blank(more)) {
          if (joined.empty() || joined.back() != ' ') joined.push_back(' ');
        } else {
          joined.push_back(' ');
          joined.append(more);
        }
      }
      if (st != rt::FreeStatus::Ok) {
        // Nothing but blanks at the end of the file is a clean end.
        if (!(st == rt::FreeStatus::End && all_blank(joined))) {
          out.kind = GP2_Outcome::Stopped;
          out.line = first_line;
        }
        break;
      }
    }
    if (i < 1 || i > n2 || j < 1 || j > n2) {
      out.kind = GP2_Outcome::Bad_Index;
    } else if (i == j && !(value > 0)) {
      out.kind = GP2_Outcome::Bad_Diagonal;
    }
    if (out.kind != GP2_Outcome::Complete) {
      out.line = f.line_number();
      out.i = i;
      out.j = j;
      out.value = value;
      break;
    }
    // Kept in the lower triangle only, so that a later triple for either
    // (i, j) or (j, i) replaces an earlier one; mirrored at the end.
    const std::size_t r = static_cast<std::size_t>(std::max(i, j) - 1);
    const std::size_t c = static_cast<std::size_t>(std::min(i, j) - 1);
    full[c * ld + r] = value;
    ++out.triples;
  }
  // Mirror the lower triangle into the upper one, in cache-sized tiles.
  constexpr std::size_t T = 64;
  for (std::size_t jb = 0; jb < ld; jb += T) {
    for (std::size_t ib = jb; ib < ld; ib += T) {
      const std::size_t je = std::min(jb + T, ld), ie = std::min(ib + T, ld);
      for (std::size_t c = jb; c < je; ++c) {
        for (std::size_t r = std::max(ib, c + 1); r < ie; ++r) full[r * ld + c] = full[c * ld + r];
      }
    }
  }
  return out;
}

}  // namespace triage
