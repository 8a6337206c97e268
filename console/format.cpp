/*
 * Turns numbers, logicals and texts into fixed-width fields, singly or as records driven by a
 * parsed layout. A real in fixed notation goes one of two ways: round_fixed scales its bits to an
 * integer that put_fixed writes out, or printf expands it and the digit string is corrected on
 * exact ties. A result with no room in its field becomes asterisks either way. For records,
 * RecordWriter walks the layout, taking items in order and calling the same field routines with
 * the scale factor and sign mode set so far.
 */
#include "console/format.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "console/layout.hpp"

namespace ff {

namespace {

// A width of zero or less still gives one asterisk, so the failure stays visible.
std::string stars(int w) { return std::string(w > 0 ? w : 1, '*'); }

// True when 2*y*10^k is an odd integer, i.e. y lies exactly halfway between
// two neighbours at 10^-k spacing.  y > 0 is m*2^q with m odd, so
// 2*y*10^k = m * 5^k * 2^(q+1+k): odd exactly when the power of two vanishes
// and, for k < 0, 5^-k divides m.
bool is_tie(double y, int k) {
  int exponent = 0;
  double f = std::frexp(y, &exponent);
  // frexp gives f in [0.5, 1), so f * 2^53 is a whole number holding the full mantissa. Stripping
  // its trailing zeros makes m odd: 0.125 becomes m = 1, q = -3, and for k = 2 the power of two is
  // 0, a tie between 0.12 and 0.13.
  auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  if (m == 0) return false;
  int tz = std::countr_zero(m);
  m >>= tz;
  int q = exponent - 53 + tz;
  if (q + 1 + k != 0) return false;
  if (k >= 0) return true;
  int j = -k;
  if (j > 22) return false;   // 5^23 exceeds any 53-bit mantissa
  std::uint64_t p = 1;
  for (int n = 0; n < j; ++n) p *= 5;
  // With k = -2, 250 = 125 * 2 and 125 divides by 25: a tie between 200 and 300.
  return m % p == 0;
}

// Adds one unit in the last digit of a string of digits (and perhaps a point).
void increment(std::string& s) {
  // From the right, a 9 turns to 0 and carries; the first other digit takes the one. When the
  // carry runs out of digits a 1 goes in front, so "9.99" becomes "10.00", one character longer.
  for (std::size_t n = s.size(); n-- > 0;) {
    if (s[n] == '.') continue;
    if (s[n] == '9') { s[n] = '0'; continue; }
    ++s[n];
    return;
  }
  s.insert(s.begin(), '1');
}

// y >= 0 finite with d decimals, rounded half away from zero: "123.46", or
// "123" when d = 0.
std::string fixed_digits(double y, int d) {
  // The largest double has 309 digits before the point; the rest is for the point, the extra
  // decimal of a tie and the terminator.
  std::string buf(330 + static_cast<std::size_t>(d), '\0');
  // printf may take an exact half to the even neighbour, so a tie is printed with one decimal more
  // and raised here: 0.125 with d = 2 goes "0.125", "0.12", "0.13". Other values have a single
  // nearest neighbour and need no correction.
  bool tie = y != 0 && is_tie(y, d);
  int n = std::snprintf(buf.data(), buf.size(), "%.*f", tie ? d + 1 : d, y);
  buf.resize(static_cast<std::size_t>(n));
  if (tie) {
    buf.pop_back();   // the exact "5"
    if (d == 0 && !buf.empty() && buf.back() == '.') buf.pop_back();
    increment(buf);
  }
  return buf;
}

// y > 0 finite as D significant digits rounded half away from zero, with x
// such that y ~ 0.d1d2...dD * 10^x.
void significant_digits(double y, int D, std::string& digits, int& x) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*e", D, y);   // D+1 digits, exact on a tie
  const char* epos = std::strchr(buf, 'e');
  int ex = std::atoi(epos + 1);
  // The last of the D digits stands for 10^(ex-D+1), hence the spacing asked about. 99.5 with D =
  // 2 prints as 9.95e+01, so ex = 1 and k = 0: a tie.
  if (is_tie(y, D - 1 - ex)) {
    digits.clear();
    for (const char* p = buf; p < epos && static_cast<int>(digits.size()) < D; ++p)
      if (*p != '.') digits.push_back(*p);
    increment(digits);
    // A carry out of the top digit lengthens the string: "99" becomes "100", is cut back to "10",
    // and the exponent goes up by one, giving 0.10 * 10^3.
    if (static_cast<int>(digits.size()) > D) { digits.pop_back(); ++ex; }
    x = ex + 1;
    return;
  }
  std::snprintf(buf, sizeof buf, "%.*e", D - 1, y);
  epos = std::strchr(buf, 'e');
  digits.clear();
  for (const char* p = buf; p < epos; ++p)
    if (*p != '.') digits.push_back(*p);
  x = std::atoi(epos + 1) + 1;
}

std::string sign_text(bool negative, bool plus) {
  if (negative) return "-";
  return plus ? "+" : "";
}

// Width 0 means as wide as the text needs, so nothing is padded or refused.
std::string fit(std::string s, int w) {
  if (w == 0) return s;
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string fixed_by_expansion(double v, int w, int d, int scale, bool plus) {
  if (!std::isfinite(v) || d < 0) return stars(w);
  // signbit rather than a comparison with zero, so that -0.0 shows its minus too.
  bool negative = std::signbit(v);
  double y = std::fabs(v);
  if (scale != 0) y *= std::pow(10.0, scale);
  // A value of 10^w or more needs over w digits before the point, so it is refused before any
  // expansion.
  if (!std::isfinite(y) || (w > 0 && w < 300 && y >= std::pow(10.0, w))) return stars(w);
  std::string digits = fixed_digits(y, d);
  // printf writes no point for zero decimals, but the field must show one: "3.".
  if (d == 0) digits.push_back('.');
  std::string sign = sign_text(negative, plus);
  if (w > 0 && static_cast<int>(sign.size() + digits.size()) > w && digits.size() > 1 &&
      digits[0] == '0' && digits[1] == '.')
    digits.erase(0, 1);   // the zero before the point goes when there is no room
  return fit(sign + digits, w);
}

// The fast way of Fw.d for 1 <= w <= fixed_value_width, with no decimal
// expansion: |v| = m * 2^q exactly, so |v| * 10^d = m * 5^d * 2^(q+d), an
// integer shifted by q+d bits, whose dropped bits decide the rounding exactly
// (half away from zero: up from one half).  A field has room for `room`
// digits either side of its point, so only |v| below 10^(room-d) can fit; the
// result then stays below 10^19 < 2^64, and m * 5^d (at most 53 + 45 bits)
// below 2^128.
__extension__ typedef unsigned __int128 Wide;

constexpr std::array<double, fixed_value_width> pow10_real = [] {
  std::array<double, fixed_value_width> p{};
  double x = 1;   // every one exact
  for (double& e : p) { e = x; x *= 10; }
  return p;
}();
// The last multiplication wraps past 64 bits, which is defined for unsigned values, and its
// product is not stored; the largest entry, 10^19, fits.
constexpr std::array<std::uint64_t, fixed_value_width> pow10_units = [] {
  std::array<std::uint64_t, fixed_value_width> p{};
  std::uint64_t x = 1;
  for (std::uint64_t& e : p) { e = x; x *= 10; }
  return p;
}();
constexpr std::array<std::uint64_t, fixed_value_width> pow5 = [] {
  std::array<std::uint64_t, fixed_value_width> p{};
  std::uint64_t x = 1;
  for (std::uint64_t& e : p) { e = x; x *= 5; }
  return p;
}();

Fixed_Value round_fixed(double v, int w, int d, bool plus) {
  if (w < 1 || w > fixed_value_width) throw std::logic_error("fixed_value of a field wider than its table");
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const char sign = negative ? '-' : plus ? '+' : 0;
  // The zero before the point is optional: it is not counted.
  const int room = w - 1 - (sign != 0 ? 1 : 0);
  Fixed_Value f;
  // The order matters: room - d is a valid index only once d is known to lie in 0 to room. A
  // signed field of width 1 has room -1 and stops here as well.
  if (biased == 0x7ff || d < 0 || d > room || !(std::fabs(v) < pow10_real[room - d])) return f;
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  // Subnormals have no hidden bit and share the lowest exponent; normal values get the bit added
  // and their own q.
  int q = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    q = biased - 1075;
  }
  const int shift = q + d;
  std::uint64_t units = 0;
  if (d <= 4 && shift < 0) {
    // m < 2^53 and 5^d <= 625 < 2^10: the product fits 64 bits, and what is
    // dropped is at least half a unit exactly when its top bit is set.
    const std::uint64_t product = m * pow5[static_cast<std::size_t>(d)];
    // 0.125 with d = 2 has m = 2^52 and q = -55: the product 25 * 2^52 loses 53 bits, leaving 12
    // with the top dropped bit set, so units = 13. From 64 dropped bits on, a product below 2^63
    // is under one half and units stays 0.
    const int dropped = -shift;
    if (dropped < 64) units = (product >> dropped) + ((product >> (dropped - 1)) & 1);
  } else {
    const Wide product = static_cast<Wide>(m) * pow5[static_cast<std::size_t>(d)];
    if (shift >= 0) {
      units = static_cast<std::uint64_t>(product << shift);
    } else if (shift > -128) {
      const int dropped = -shift;
      units = static_cast<std::uint64_t>(product >> dropped);
      const Wide rest = product & ((Wide{1} << dropped) - 1);
      if (rest >= (Wide{1} << (dropped - 1))) ++units;
    }   // else below 2^-30: rounds to 0
  }
  // Rounding can add a digit that the range test could not foresee: 9.96 in F3.1 passes as below
  // 10, but becomes 100 units, and "10.0" needs four columns.
  if (units >= pow10_units[static_cast<std::size_t>(room)]) return f;
  f.units = units;
  f.sign = sign;
  f.fits = true;
  return f;
}

std::string fixed(double v, int w, int d, int scale, bool plus) {
  if (scale != 0 || w < 1 || w > fixed_value_width) return fixed_by_expansion(v, w, d, scale, plus);
  std::string text(static_cast<std::size_t>(w), ' ');
  put_fixed(round_fixed(v, w, d, plus), w, d, text.data());
  return text;
}

// Returns an empty string when the exponent does not fit, which the caller turns into asterisks.
std::string exponent_text(int x, int e, char letter) {
  int ax = std::abs(x);
  char sign = x < 0 ? '-' : '+';
  if (e > 0) {
    std::string digits = std::to_string(ax);
    if (static_cast<int>(digits.size()) > e) return "";
    return std::string(1, letter) + sign + std::string(static_cast<std::size_t>(e) - digits.size(), '0') + digits;
  }
  if (ax <= 99) return std::string(1, letter) + sign + (ax < 10 ? "0" : "") + std::to_string(ax);
  // The letter gives way to a third digit, so the exponent keeps four characters: "E-05" but
  // "-100".
  if (ax <= 999) return std::string(1, sign) + std::to_string(ax);
  return "";
}

// Exponent forms: k is the scale factor (0 for Ew.d, 1 for ESw.d and 1PEw.d).
std::string exponential(double v, int w, int d, int e, int k, char letter, bool plus) {
  if (!std::isfinite(v) || d < 0) return stars(w);
  int D;   // significant digits
  // For k <= 0, -k of the d decimals are leading zeros and d + k digits remain; for k > 0, k
  // digits stand before the point and d + 1 are shown in all.
  if (k <= 0) {
    if (k <= -d) return stars(w);
    D = d + k;
  } else {
    if (k > d + 1) return stars(w);
    D = d + 1;
  }
  if (D <= 0) return stars(w);
  bool negative = std::signbit(v);
  double y = std::fabs(v);
  std::string digits;
  int x = 0;
  if (y == 0) {
    digits.assign(static_cast<std::size_t>(D), '0');
  } else {
    significant_digits(y, D, digits, x);
  }
  std::string mantissa;
  bool optional_zero = false;
  if (k <= 0) {
    mantissa = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
    optional_zero = true;
  } else {
    mantissa = digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
  }
  // Moving the point k places right lowers the exponent by k: 1234.5 with d = 3 gives 0.123E+04
  // for k = 0 and 1.235E+03 for k = 1. Zero has no exponent of its own and shows 0.
  int shown = y == 0 ? 0 : x - k;
  std::string exp = exponent_text(shown, e, letter);
  if (exp.empty()) return stars(w);
  std::string sign = sign_text(negative, plus);
  if (w > 0 && static_cast<int>(sign.size() + mantissa.size() + exp.size()) > w && optional_zero)
    mantissa.erase(0, 1);
  return fit(sign + mantissa + exp, w);
}

std::string integer(long long v, int w, int m, bool plus) {
  bool negative = v < 0;
  // Negating in unsigned arithmetic also works for the lowest long long, whose magnitude a signed
  // one cannot hold.
  unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  // Zero with m = 0 has no digits, and the field comes out blank, without even a plus sign.
  std::string digits = (m == 0 && a == 0) ? std::string() : std::to_string(a);
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  if (digits.empty()) return std::string(static_cast<std::size_t>(w > 0 ? w : 0), ' ');
  return fit(sign_text(negative, plus) + digits, w);
}

std::string hex(unsigned long long v, int w, int m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", v);
  std::string digits = buf;
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  return fit(digits, w);
}

}  // namespace

Fixed_Value fixed_value(double v, int w, int d) { return round_fixed(v, w, d, false); }

char* put_fixed(const Fixed_Value& f, int w, int d, char* out) {
  char* const end = out + w;
  if (!f.fits) {
    std::fill(out, end, '*');
    return end;
  }
  // Filled from the right end backwards. A value that fits has at most as many digits as the field
  // has room for beside point and sign, so p does not pass `out`, provided w and d are those used
  // for rounding. Units 13 with d = 2 give " 0.13" for w = 5 and ".13" for w = 3.
  char* p = end;
  std::uint64_t n = f.units;
  for (int k = 0; k < d; ++k, n /= 10) *--p = static_cast<char>('0' + n % 10);
  *--p = '.';
  if (n != 0) {
    for (; n != 0; n /= 10) *--p = static_cast<char>('0' + n % 10);
  } else if (p - out > (f.sign != 0 ? 1 : 0)) {
    *--p = '0';   // only where there is room for it
  }
  if (f.sign != 0) *--p = f.sign;
  std::fill(out, p, ' ');
  return end;
}

std::string F_by_expansion(double v, int w, int d, bool plus) { return fixed_by_expansion(v, w, d, 0, plus); }

std::string I(long long v, int w, int m) { return integer(v, w, m, false); }
std::string F(double v, int w, int d) { return fixed(v, w, d, 0, false); }
std::string E(double v, int w, int d, int e) { return exponential(v, w, d, e, 0, 'E', false); }
std::string ES(double v, int w, int d, int e) { return exponential(v, w, d, e, 1, 'E', false); }
std::string D(double v, int w, int d) { return exponential(v, w, d, -1, 0, 'D', false); }
std::string L(bool b, int w) { return fit(b ? "T" : "F", w < 1 ? 1 : w); }
std::string Z(unsigned long long v, int w, int m) { return hex(v, w, m); }
std::string X(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }

std::string A(std::string_view s, int w) {
  if (w < 0) return std::string(s);
  // A text too long loses its right end rather than turning to asterisks; a short one is set to
  // the right.
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

namespace {

using layout::Desc;
using layout::Op;

class RecordWriter {
 public:
  RecordWriter(const Item* items, std::size_t count) : items_(items), count_(count) {}

  std::vector<std::string> run(const layout::Layout& lay) {
    std::size_t start = 0;
    for (;;) {
      // Literal text ahead of the unmet descriptor has already been written and stays in the
      // record.
      if (!run_list(lay.items, start)) break;          // no item for a descriptor
      // Items can be left over here. Without a data descriptor another pass would use none of
      // them, so the loop must end, and the check below throws.
      if (next_ == count_ || !lay.has_data) break;      // layout done, items used
      new_record();
      start = lay.reversion;
    }
    if (next_ != count_) throw std::logic_error("a layout was given more items than it writes");
    out_.push_back(std::move(line_));
    return std::move(out_);
  }

 private:
  const Item* items_;
  std::size_t count_;
  std::size_t next_ = 0;
  std::vector<std::string> out_;
  std::string line_;
  std::size_t pos_ = 0;
  int scale_ = 0;
  bool plus_ = false;

  // The scale factor and sign mode are left alone, so they carry over into later records and
  // passes.
  void new_record() {
    out_.push_back(std::move(line_));
    line_.clear();
    pos_ = 0;
  }

  void put(const std::string& field) {
    // Moves only change pos_; blanks are added when a field follows, so a record gets no trailing
    // blanks from them. After a move back, the field overwrites: "XY" at position 2 of "abcdef"
    // gives "abXYef".
    if (line_.size() < pos_) line_.append(pos_ - line_.size(), ' ');
    std::size_t overlap = std::min(field.size(), line_.size() - pos_);
    line_.replace(pos_, overlap, field);
    pos_ += field.size();
  }

  const Item& take(Item::Kind kind, const char* what) {
    // Unchecked against count_: run_list makes sure an item is left before it calls field().
    const Item& it = items_[next_++];
    if (it.kind != kind) throw std::logic_error(std::string("layout item of the wrong kind for ") + what);
    return it;
  }

  std::string field(const Desc& d) {
    switch (d.op) {
      case Op::I: return integer(take(Item::Int, "I").i, d.w, d.m, plus_);
      // Items are held as 64 bits, so -1 shows 16 digits and fills a narrower field with
      // asterisks.
      case Op::Z: return hex(static_cast<unsigned long long>(take(Item::Int, "Z").i), d.w, d.m);
      // Here the scale factor multiplies the value shown; in E and D it only shifts the point, and
      // the exponent makes up for it. ES ignores it and uses 1.
      case Op::F: return fixed(take(Item::Real, "F").r, d.w, d.d, scale_, plus_);
      case Op::E: return exponential(take(Item::Real, "E").r, d.w, d.d, d.e, scale_, 'E', plus_);
      case Op::D: return exponential(take(Item::Real, "D").r, d.w, d.d, d.e, scale_, 'D', plus_);
      case Op::ES: return exponential(take(Item::Real, "ES").r, d.w, d.d, d.e, 1, 'E', plus_);
      case Op::A: return A(take(Item::Text, "A").s, d.w);
      case Op::L: return L(take(Item::Bool, "L").b, d.w);
      default: throw std::logic_error("EN and G are not written by this formatter");
    }
  }

  // False when a data descriptor or ":" is met with no items left.
  bool run_list(const std::vector<Desc>& list, std::size_t from = 0) {
    for (std::size_t n = from; n < list.size(); ++n) {
      const Desc& d = list[n];
      switch (d.op) {
        case Op::Text: put(d.text); break;
        case Op::X: case Op::TR: pos_ += static_cast<std::size_t>(d.w); break;
        case Op::TL: pos_ = pos_ > static_cast<std::size_t>(d.w) ? pos_ - static_cast<std::size_t>(d.w) : 0; break;
        // T counts columns from 1, pos_ from 0.
        case Op::T: pos_ = static_cast<std::size_t>(d.w - 1); break;
        case Op::Slash: for (int r = 0; r < d.repeat; ++r) new_record(); break;
        case Op::Colon: if (next_ == count_) return false; break;
        case Op::Scale: scale_ = d.w; break;
        case Op::SignPlus: plus_ = true; break;
        case Op::SignSuppress: case Op::SignDefault: plus_ = false; break;
        case Op::BlankNull: case Op::BlankZero: break;
        case Op::Group:
          for (int r = 0; r < d.repeat; ++r)
            if (!run_list(d.group)) return false;
          break;
        default:
          for (int r = 0; r < d.repeat; ++r) {
            // Tested before each repetition, so 3I4 with two items writes two fields and stops.
            if (next_ == count_) return false;
            put(field(d));
          }
      }
    }
    return true;
  }
};

const layout::Layout& parsed(std::string_view text) {
  // Entries are not erased, and the map keeps its elements in place when it grows, so returned
  // references stay valid. A layout that fails to parse throws before it is stored.
  static std::unordered_map<std::string, layout::Layout> cache;
  std::string key(text);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string why;
  auto lay = layout::parse(text, &why);
  if (!lay) throw std::logic_error("bad output layout " + key + ": " + why);
  return cache.emplace(std::move(key), std::move(*lay)).first->second;
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (n) s.push_back('\n');
    s += lines[n];
  }
  return s;
}

}  // namespace

std::vector<std::string> records(std::string_view lay, const std::vector<Item>& items) {
  // The items are used in place and their texts are only views, so both must outlive the call; the
  // records returned own their characters.
  return RecordWriter(items.data(), items.size()).run(parsed(lay));
}
std::vector<std::string> records(std::string_view lay, std::initializer_list<Item> items) {
  return RecordWriter(items.begin(), items.size()).run(parsed(lay));
}
std::string format(std::string_view lay, std::initializer_list<Item> items) { return join(records(lay, items)); }
std::string format(std::string_view lay, const std::vector<Item>& items) { return join(records(lay, items)); }

}  // namespace ff
