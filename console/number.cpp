#include "console/number.hpp"

#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <string>

namespace fnum {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Parses the real syntax of s (no blanks).  `implied` and `scale` apply the
// fixed-field rules; a free-format read passes 0 for both.
bool parse_real(std::string_view s, int implied, int scale, double& out) {
  std::size_t i = 0, n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = (s[i++] == '-');
  const std::size_t mantissa_begin = i;
  bool point = false;
  int digits = 0;
  long long lead = 0;         // digits before the point, leading zeros dropped
  long long zeros_after = 0;  // zeros between the point and the first non-zero digit
  bool nonzero = false;
  for (; i < n; ++i) {
    char c = s[i];
    if (is_digit(c)) {
      ++digits;
      if (c != '0') nonzero = true;
      if (!point) {
        if (nonzero) ++lead;
      } else if (!nonzero) {
        ++zeros_after;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  const std::size_t mantissa_end = i;
  long long exponent = 0;
  bool has_exponent = false;
  if (i < n) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) eneg = (s[i++] == '-');
    if (i >= n) return false;
    for (; i < n; ++i) {
      if (!is_digit(s[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (eneg) exponent = -exponent;
    has_exponent = true;
  }
  if (!point) exponent -= implied;
  if (!has_exponent) exponent -= scale;
  if (!nonzero) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  // The value lies in [10^(mag-1), 10^mag): decide the range before converting.
  long long mag = (lead > 0 ? lead : -zeros_after) + exponent;
  if (mag > 310) return false;
  if (mag < -330) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  char small[96];
  std::string large;
  char* buf = small;
  std::size_t cap = sizeof small;
  std::size_t mlen = mantissa_end - mantissa_begin;
  if (mlen + 24 > cap) {
    large.resize(mlen + 24);
    buf = large.data();
    cap = large.size();
  }
  std::memcpy(buf, s.data() + mantissa_begin, mlen);
  std::size_t len = mlen;
  buf[len++] = 'e';
  auto er = std::to_chars(buf + len, buf + cap, exponent);
  len = static_cast<std::size_t>(er.ptr - buf);
  double v = 0;
  auto r = std::from_chars(buf, buf + len, v);
  if (r.ec == std::errc::result_out_of_range) {
    if (mag > 0) return false;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != buf + len) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

bool parse_int(std::string_view s, std::int32_t& out) {
  std::size_t i = 0, n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = (s[i++] == '-');
  if (i >= n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    if (!is_digit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// The field with its blanks removed (or turned into zeros).  Returns false
// when the field is all blank.
bool squeeze(std::string_view field, bool blank_zero, std::string& s) {
  s.clear();
  bool any = false;
  for (char c : field) {
    if (c == ' ') {
      if (blank_zero && any) s.push_back('0');
      continue;
    }
    any = true;
    s.push_back(c);
  }
  return any;
}

}  // namespace

bool read_real(std::string_view token, double& out) { return parse_real(token, 0, 0, out); }

bool read_decimal(std::string_view token, double& out) {
  const char* p = token.data();
  const char* const end = p + token.size();
  const bool negative = p < end && *p == '-';
  p += negative;
  // The digits as one integer m and the value as m * 10^e.
  std::uint64_t m = 0;
  const auto digits_from = [&m, &p, end] {
    const char* const first = p;
    for (; p < end && is_digit(*p); ++p) m = 10 * m + static_cast<unsigned>(*p - '0');
    return p - first;
  };
  std::ptrdiff_t digits = digits_from(), e = 0;
  if (p < end && *p == '.') {
    ++p;
    const std::ptrdiff_t decimals = digits_from();
    digits += decimals;
    e = -decimals;
  }
  bool short_form = digits > 0;
  if (short_form && p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool e_negative = false;
    if (p < end && (*p == '-' || *p == '+')) e_negative = *p++ == '-';
    const char* const first = p;
    int x = 0;
    for (; p < end && is_digit(*p); ++p) {
      if (p - first < 4) x = 10 * x + (*p - '0');
    }
    short_form = p > first && p - first <= 4;
    e += e_negative ? -x : x;
  }
  // Up to 19 digits make no more than a 64-bit integer.  A mantissa of at
  // most 2^53 and a power of ten of at most 10^22 are exact doubles, so one
  // multiplication or division of them rounds as the exact value does.
  if (short_form && p == end && digits <= 19 && m <= (std::uint64_t{1} << 53) && e >= -22 && e <= 22) {
    const double x = static_cast<double>(m);
    const double v = e < 0 ? x / exact_powers_of_ten[-e] : x * exact_powers_of_ten[e];
    out = negative ? -v : v;
    return true;
  }
  double v = 0;
  const auto r = std::from_chars(token.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end) return false;
  out = v;
  return true;
}

bool read_int(std::string_view token, std::int32_t& out) { return parse_int(token, out); }

namespace {

// The field as one token: its blanks dropped (or, under blank_zero, read as
// zeros after the first non-blank).  Most fields are a number padded with
// blanks, which is returned as a view without copying.
bool field_token(std::string_view field, bool blank_zero, std::string& scratch, std::string_view& token) {
  std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  std::size_t last = field.find_last_not_of(' ');
  std::string_view core = field.substr(first, last - first + 1);
  bool trailing = last + 1 < field.size();
  if (core.find(' ') == std::string_view::npos && !(blank_zero && trailing)) {
    token = core;
    return true;
  }
  squeeze(field, blank_zero, scratch);
  token = scratch;
  return true;
}

}  // namespace

bool read_real_field(std::string_view field, int decimals, int scale, bool blank_zero, double& out) {
  std::string scratch;
  std::string_view token;
  if (!field_token(field, blank_zero, scratch, token)) {
    out = 0;
    return true;
  }
  return parse_real(token, decimals, scale, out);
}

bool read_int_field(std::string_view field, bool blank_zero, std::int32_t& out) {
  std::string scratch;
  std::string_view token;
  if (!field_token(field, blank_zero, scratch, token)) {
    out = 0;
    return true;
  }
  return parse_int(token, out);
}

}  // namespace fnum
