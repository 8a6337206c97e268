#include "console/free_format.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/number.hpp"

namespace rt {

namespace {

enum CharClass : unsigned char { Other, Blank, Comma, Slash, Star };

constexpr std::array<unsigned char, 256> make_classes() {
  std::array<unsigned char, 256> t{};
  t[static_cast<unsigned char>(' ')] = Blank;
  t[static_cast<unsigned char>('\t')] = Blank;
  t[static_cast<unsigned char>(',')] = Comma;
  t[static_cast<unsigned char>('/')] = Slash;
  t[static_cast<unsigned char>('*')] = Star;
  return t;
}
constexpr std::array<unsigned char, 256> classes = make_classes();

inline unsigned char class_of(char c) { return classes[static_cast<unsigned char>(c)]; }

}  // namespace

// The kinds of target lists the scanner fills.  Each tells the type of its
// k-th target (a null pointer for the other type) and reads a token into it.
struct FreeScan {
  struct List {
    const FreeTarget* t;
    std::size_t n;
    std::size_t size() const { return n; }
    double* real_at(std::size_t k) const { return t[k].real_ ? static_cast<double*>(t[k].p_) : nullptr; }
    std::int32_t* int_at(std::size_t k) const {
      return t[k].real_ ? nullptr : static_cast<std::int32_t*>(t[k].p_);
    }
    bool assign(std::size_t k, std::string_view token) const { return t[k].assign(token); }
  };
};

namespace {

struct RealArray {
  std::span<double> v;
  std::size_t size() const { return v.size(); }
  double* real_at(std::size_t k) const { return &v[k]; }
  std::int32_t* int_at(std::size_t) const { return nullptr; }
  bool assign(std::size_t k, std::string_view token) const { return fnum::read_real(token, v[k]); }
};

struct IntArray {
  std::span<std::int32_t> v;
  std::size_t size() const { return v.size(); }
  double* real_at(std::size_t) const { return nullptr; }
  std::int32_t* int_at(std::size_t k) const { return &v[k]; }
  bool assign(std::size_t k, std::string_view token) const { return fnum::read_int(token, v[k]); }
};

// Where the lines after the first come from.
struct NoMoreLines {
  FreeStatus fail = FreeStatus::End;
  bool next(std::string_view&) { return false; }
};

struct FileLines {
  TextFile& f;
  FreeStatus fail = FreeStatus::End;
  bool next(std::string_view& line) {
    TextFile::Status s = f.next(line);
    if (s == TextFile::Status::Ok) return true;
    fail = s == TextFile::Status::End ? FreeStatus::End : FreeStatus::Bad;
    return false;
  }
};

// The repeat count of "r*": an unsigned integer of at least 1.  Large counts
// saturate; only as many copies as there are targets left are used.
bool repeat_count(const char* b, const char* e, std::size_t& r) {
  if (b == e) return false;
  r = 0;
  for (; b < e; ++b) {
    if (*b < '0' || *b > '9') return false;
    if (r < (std::size_t{1} << 40)) r = r * 10 + static_cast<std::size_t>(*b - '0');
  }
  return r >= 1;
}

// A value ends at a blank, a comma, a slash or the end of the line.
inline bool value_ends(const char* p, const char* end) {
  if (p == end) return true;
  const unsigned char c = class_of(*p);
  return c == Blank || c == Comma || c == Slash;
}

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// The quick paths below take the plain forms that make up nearly every
// number of a large file (the covariance file holds up to 10^8 lines) and
// give the same values as the full number syntax.  Anything else (a repeat
// count, a bare-sign exponent, a long mantissa, a value out of their range)
// is left to the full syntax: they return false and leave p where it was.

// An optional sign and up to 10 digits, within 32 bits.
inline bool quick_int(const char*& p, const char* end, std::int32_t& out) {
  const char* q = p;
  bool negative = false;
  if (q < end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  const char* digits = q;
  std::int64_t v = 0;
  while (q < end && is_digit(*q) && q - digits < 10) v = v * 10 + (*q++ - '0');
  if (q == digits || !value_ends(q, end)) return false;
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<std::int32_t>(v);
  p = q;
  return true;
}

constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// An optional sign, digits with an optional point, and an optional exponent
// after E, e, D or d.  With a mantissa of at most 2^53 and a power of ten
// of at most 10^22 both are exact doubles, so one multiplication or
// division gives the correctly rounded value, as the full syntax does.
inline bool quick_real(const char*& p, const char* end, double& out) {
  const char* q = p;
  bool negative = false;
  if (q < end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  std::uint64_t m = 0;
  int digits = 0, scale = 0;
  while (q < end && is_digit(*q)) {
    m = m * 10 + static_cast<unsigned>(*q++ - '0');
    ++digits;
  }
  if (q < end && *q == '.') {
    ++q;
    while (q < end && is_digit(*q)) {
      m = m * 10 + static_cast<unsigned>(*q++ - '0');
      ++digits;
      --scale;
    }
  }
  if (digits == 0 || digits > 19) return false;
  if (q < end && ((*q | 0x20) == 'e' || (*q | 0x20) == 'd')) {
    ++q;
    bool negative_exponent = false;
    if (q < end && (*q == '-' || *q == '+')) negative_exponent = *q++ == '-';
    const char* exponent_digits = q;
    int x = 0;
    while (q < end && is_digit(*q) && q - exponent_digits < 4) x = x * 10 + (*q++ - '0');
    if (q == exponent_digits) return false;
    scale += negative_exponent ? -x : x;
  }
  if (!value_ends(q, end)) return false;
  if (m > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
  double v = static_cast<double>(m);
  v = scale < 0 ? v / exact_powers_of_ten[-scale] : v * exact_powers_of_ten[scale];
  out = negative ? -v : v;
  p = q;
  return true;
}

// The first character at or after p that is neither a blank nor a TAB.
// Runs of blanks are passed eight at a time.
inline const char* skip_blanks(const char* p, const char* end) {
  for (;;) {
    if constexpr (std::endian::native == std::endian::little) {
      while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t others = w ^ 0x2020202020202020ULL;   // zero bytes are blanks
        if (others != 0) {
          p += std::countr_zero(others) / 8;
          break;
        }
        p += 8;
      }
    }
    while (p < end && *p == ' ') ++p;
    if (p < end && *p == '\t') {
      ++p;
      continue;
    }
    return p;
  }
}

template <class Targets, class More>
FreeStatus scan(std::string_view line, const Targets& targets, More& more) {
  const std::size_t n = targets.size();
  const char* p = line.data();
  const char* end = p + line.size();
  // True after a value that so far is ended by blanks or line ends only: the
  // next comma is then its separator, not a null value.
  bool open = false;
  std::size_t k = 0;
  while (k < n) {
    // Skip blanks, onto the following lines when this one is used up.
    for (;;) {
      p = skip_blanks(p, end);
      if (p < end) break;
      std::string_view next;
      if (!more.next(next)) return more.fail;
      p = next.data();
      end = p + next.size();
    }
    switch (class_of(*p)) {
      case Slash:
        return FreeStatus::Ok;
      case Comma:
        ++p;
        if (open) {
          open = false;
        } else {
          ++k;   // a null value
        }
        continue;
      default:
        break;
    }
    if (double* r = targets.real_at(k)) {
      if (quick_real(p, end, *r)) {
        open = true;
        ++k;
        continue;
      }
    } else if (std::int32_t* i = targets.int_at(k)) {
      if (quick_int(p, end, *i)) {
        open = true;
        ++k;
        continue;
      }
    }
    const char* b = p;
    unsigned char cls = Other;
    while (p < end && (cls = class_of(*p)) == Other) ++p;
    open = true;
    if (p < end && cls == Star) {
      std::size_t r = 0;
      if (!repeat_count(b, p, r)) return FreeStatus::Bad;
      const char* c = ++p;
      while (p < end && class_of(*p) == Other) ++p;
      if (p < end && class_of(*p) == Star) return FreeStatus::Bad;
      const std::size_t copies = r < n - k ? r : n - k;
      if (c == p) {
        k += copies;   // r null values
        continue;
      }
      const std::string_view value(c, static_cast<std::size_t>(p - c));
      for (std::size_t i = 0; i < copies; ++i, ++k) {
        if (!targets.assign(k, value)) return FreeStatus::Bad;
      }
      continue;
    }
    if (!targets.assign(k, std::string_view(b, static_cast<std::size_t>(p - b)))) return FreeStatus::Bad;
    ++k;
  }
  return FreeStatus::Ok;
}

template <class Targets>
FreeStatus scan_line(std::string_view line, const Targets& targets) {
  NoMoreLines more;
  return scan(line, targets, more);
}

template <class Targets>
FreeStatus scan_file(TextFile& f, const Targets& targets) {
  FileLines more{f};
  std::string_view line;
  if (!more.next(line)) return more.fail;
  return scan(line, targets, more);
}

}  // namespace

bool FreeTarget::assign(std::string_view token) const {
  return real_ ? fnum::read_real(token, *static_cast<double*>(p_))
               : fnum::read_int(token, *static_cast<std::int32_t*>(p_));
}

FreeStatus read_free(std::string_view line, std::initializer_list<FreeTarget> targets) {
  return scan_line(line, FreeScan::List{targets.begin(), targets.size()});
}

FreeStatus read_free(std::string_view line, std::span<double> values) {
  return scan_line(line, RealArray{values});
}

FreeStatus read_free(std::string_view line, std::span<std::int32_t> values) {
  return scan_line(line, IntArray{values});
}

FreeStatus read_free(TextFile& f, std::initializer_list<FreeTarget> targets) {
  return scan_file(f, FreeScan::List{targets.begin(), targets.size()});
}

FreeStatus read_free(TextFile& f, std::span<double> values) { return scan_file(f, RealArray{values}); }

FreeStatus read_free(TextFile& f, std::span<std::int32_t> values) {
  return scan_file(f, IntArray{values});
}

}  // namespace rt
