// Numbers and texts as fixed-column fields, the one formatter of every console,
// log and file line.  Rounding is half away from zero on the exact binary
// value; a field too narrow for its value, and any non-finite value, is filled
// with asterisks; a negative value that rounds to zero keeps its minus sign.
#pragma once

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
