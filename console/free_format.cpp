#include "console/free_format.hpp"

#include <array>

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

// The kinds of target lists the scanner fills.
struct TargetList {
  const FreeTarget* t;
  std::size_t n;
  std::size_t size() const { return n; }
  bool assign(std::size_t k, std::string_view token) const { return t[k].assign(token); }
};

struct RealArray {
  std::span<double> v;
  std::size_t size() const { return v.size(); }
  bool assign(std::size_t k, std::string_view token) const { return fnum::read_real(token, v[k]); }
};

struct IntArray {
  std::span<std::int32_t> v;
  std::size_t size() const { return v.size(); }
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
      while (p < end && class_of(*p) == Blank) ++p;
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
  return scan_line(line, TargetList{targets.begin(), targets.size()});
}

FreeStatus read_free(std::string_view line, std::span<double> values) {
  return scan_line(line, RealArray{values});
}

FreeStatus read_free(std::string_view line, std::span<std::int32_t> values) {
  return scan_line(line, IntArray{values});
}

FreeStatus read_free(TextFile& f, std::initializer_list<FreeTarget> targets) {
  return scan_file(f, TargetList{targets.begin(), targets.size()});
}

FreeStatus read_free(TextFile& f, std::span<double> values) { return scan_file(f, RealArray{values}); }

FreeStatus read_free(TextFile& f, std::span<std::int32_t> values) {
  return scan_file(f, IntArray{values});
}

}  // namespace rt
