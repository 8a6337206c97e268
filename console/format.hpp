// Numbers and texts as fixed-column fields, the one formatter of every console,
// log and file line.  Rounding is half away from zero on the exact binary
// value; a field too narrow for its value, and any non-finite value, is filled
// with asterisks; a negative value that rounds to zero keeps its minus sign.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

// One field each.  Optional arguments follow the descriptor: Iw.m, Ew.dEe.
std::string I(long long v, int w, int m = -1);
std::string F(double v, int w, int d);
std::string E(double v, int w, int d, int e = -1);    // 0.dddE+xx
std::string ES(double v, int w, int d, int e = -1);   // d.dddE+xx (also 1PEw.d)
std::string D(double v, int w, int d);                // 0.dddD+xx
std::string A(std::string_view s, int w);             // w < 0: the whole text
std::string L(bool b, int w);
std::string Z(unsigned long long v, int w, int m = -1);
std::string X(int n);                                 // n blanks

// Fw.d in two steps, for writers that decide on a field before they write it
// (a path's point is dropped when it prints as the one before): the value a
// field shows, then its text.  Two values are equal exactly when their texts
// are.  For fields of 1 to `fixed_value_width` characters (every Fw.d the
// program writes); F itself takes this way for them.
constexpr int fixed_value_width = 20;
struct Fixed_Value {
  std::uint64_t units = 0;   // |v| rounded to d decimals, in units of the last decimal
  char sign = 0;             // '-' (a negative value, also one that rounds to zero), '+' (SP) or 0
  bool fits = false;         // false: the field is asterisks (units and sign are then 0)
  friend bool operator==(const Fixed_Value&, const Fixed_Value&) = default;
};
// Throws std::logic_error for a width outside 1 to fixed_value_width.
Fixed_Value fixed_value(double v, int w, int d);
// Writes the w characters of the field (f from fixed_value with the same w
// and d) at `out` and returns out + w.
char* put_fixed(const Fixed_Value& f, int w, int d, char* out);

// Fw.d (with SP: `plus`) the general way, through the exact decimal expansion
// rounded as a string: the way of fields wider than fixed_value_width, of F0.d
// and of scale factors.  Tests hold the two ways to the same bytes.
std::string F_by_expansion(double v, int w, int d, bool plus = false);

// An item for a layout-driven record.
struct Item {
  enum Kind { Int, Real, Text, Bool } kind;
  long long i = 0;
  double r = 0;
  std::string_view s;
  bool b = false;
  Item(int v) : kind(Int), i(v) {}
  Item(long v) : kind(Int), i(v) {}
  Item(long long v) : kind(Int), i(v) {}
  Item(unsigned v) : kind(Int), i(v) {}
  Item(unsigned long v) : kind(Int), i(static_cast<long long>(v)) {}
  Item(double v) : kind(Real), r(v) {}
  Item(const char* v) : kind(Text), s(v) {}
  Item(std::string_view v) : kind(Text), s(v) {}
  Item(const std::string& v) : kind(Text), s(v) {}
  Item(bool v) : kind(Bool), b(v) {}
};

// The records a layout writes for the items ("/" and reversion start new ones).
// A layout that cannot be parsed, or an item of the wrong kind for its
// descriptor, is a programming error and throws std::logic_error.
std::vector<std::string> records(std::string_view layout, std::initializer_list<Item> items);
std::vector<std::string> records(std::string_view layout, const std::vector<Item>& items);
// The same, joined with "\n" between records.
std::string format(std::string_view layout, std::initializer_list<Item> items);
std::string format(std::string_view layout, const std::vector<Item>& items);

}  // namespace ff
