// The record-layout notation: a parenthesised list of edit descriptors such as
// "(' ERROR: ',2I6,E12.4)" or "(2F10.3,5F8.2,1X,A80,A80)".  A layout is parsed
// once into a small descriptor program; the output formatter and the record
// reader interpret that program.  Layouts also come from input files, so the
// parser is bounded: nesting depth and numbers are capped, repeat counts are
// kept as counts and never expanded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

enum class Op {
  Text,          // 'literal' (or nH Hollerith)
  I, F, E, ES, EN, D, G, A, L, Z,   // data descriptors
  X,             // nX: move right n columns (n in w)
  T, TL, TR,     // tab to column w, left w, right w
  Slash,         // end the record, start the next
  Colon,         // stop here when no items remain
  Scale,         // kP (k in w)
  SignPlus, SignSuppress, SignDefault,   // SP, SS, S
  BlankNull, BlankZero,                  // BN, BZ
  Group          // n(...)
};

struct Desc {
  Op op = Op::Text;
  int repeat = 1;      // repeat count of data descriptors, "/" and groups
  int w = -1;          // field width; -1 when absent (A)
  int d = -1;          // decimals (F, E, ES, EN, D, G)
  int e = -1;          // exponent digits (Ew.dEe); -1 when absent
  int m = -1;          // minimum digits (Iw.m, Zw.m); -1 when absent
  std::string text;    // Text
  std::vector<Desc> group;   // Group
};

bool is_data(Op op);

struct Layout {
  std::vector<Desc> items;   // top level
  std::size_t reversion = 0; // where a new record restarts when items remain
  bool has_data = false;     // any data descriptor at any depth
};

constexpr int max_nesting = 16;
constexpr int max_number = 99999999;   // widths, repeat counts, positions

// Parses a layout; on failure returns nullopt and, when asked, why.
std::optional<Layout> parse(std::string_view text, std::string* why = nullptr);

}  // namespace layout
