// Reading fixed-column records under a record layout such as
// "(2F10.3,5F8.2,1X,A80,A80)".  The layout is compiled once per file into a
// small descriptor program; each read then interprets that program against
// typed targets (real, 32-bit integer, logical, text of a given length).
//
// On input:
// - F, E, ES, EN, D and G read a real: sign, digits with or without a point
//   (without one the last d digits are decimals), an optional exponent (E, D
//   or a bare sign); blanks are ignored (BN, the default) or read as zeros
//   (BZ); an all-blank field reads as 0; kP divides by 10^k a field without an
//   exponent.  Iw reads an integer, Zw a hexadecimal bit pattern, Lw a logical
//   (".T", "F", "true", ...); G also reads integers, logicals and texts.
// - Aw takes the next w columns: a receiving text shorter than w gets the
//   rightmost characters, a longer one gets the w characters left-adjusted and
//   blank-padded; A alone takes as many columns as the text is long.
// - nX and TRn move right, TLn moves left (never before column 1), Tn goes to
//   column n, "/" goes on at the start of the next line; ":", SP, SS and S
//   have no effect while items remain.
// - A line shorter than the layout reads as if padded with blanks; columns
//   beyond the line end are never stored, so T99999999 costs nothing.
// - When the layout ends with items left, reading goes on at the start of the
//   next line with the last top-level group (with its repeat count), or with
//   the whole layout when it has none.
// - When the items are used up, reading goes on through "/", X and T up to
//   the next data descriptor, ":" or the end of the layout, and then leaves
//   the record: the next read starts on the following line.  A "/" that finds
//   the file ended at that point ends the record quietly, since every item has
//   been read.
//
// A record cannot be read (Bad) when a field does not hold a value of its
// kind, a descriptor meets an item of the wrong kind ("I" for a real, "F" for
// a text), a quoted text or a zero-width field is met on input, the layout has
// no data descriptor left for the remaining items, or the file ends inside
// the record.  End means the file ended before the record's first line.
//
// Work per record is proportional to its lines, its items and the size of the
// layout: repeat counts are never expanded, groups without data descriptors
// or "/" are reduced to one move at compile time, and positions saturate far
// beyond any line.  No field allocates (a text target reuses its capacity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_file.hpp"

namespace rt {

class RecordReader;

namespace record_detail {
// One instruction of a compiled layout.
struct Step {
  enum class Kind : std::uint8_t { Field, Move, Slash, Colon, Scale, Blank, Literal, Group };
  // What a field reads: F, E, ES, EN and D a real; G any kind; I, Z, L, A.
  enum class Field : std::uint8_t { Real, General, Int, Hex, Logical, Text };
  Kind kind = Kind::Move;
  Field field = Field::Real;
  bool zero = false;       // Blank: true for BZ
  std::int32_t repeat = 1; // Field, Slash, Group
  std::int32_t w = 0;      // Field width (-1: A without width); Scale: k
  std::int32_t d = 0;      // Field decimals
  std::int64_t a = 0;      // Move: column p (0-based) becomes max(p + a, b)
  std::int64_t b = 0;
  std::uint32_t end = 0;   // Group: one past its body
};
}  // namespace record_detail

// One item of a record read.
class RecordTarget {
 public:
  enum class Kind : std::uint8_t { Real, Int, Bool, Text };

  RecordTarget(double& v) : kind_(Kind::Real), ptr_(&v) {}
  RecordTarget(std::int32_t& v) : kind_(Kind::Int), ptr_(&v) {}
  RecordTarget(bool& v) : kind_(Kind::Bool), ptr_(&v) {}
  // A text of exactly `length` characters (assigned blank-padded).
  RecordTarget(std::string& text, std::size_t length) : kind_(Kind::Text), ptr_(&text), length_(length) {}

  Kind kind() const { return kind_; }

 private:
  friend class RecordReader;
  Kind kind_;
  void* ptr_;
  std::size_t length_ = 0;
};

enum class RecordStatus { Ok, End, Bad };

// A layout compiled for reading.
class RecordLayout {
 public:
  // nullopt when the text is not a well-formed layout (and then, when asked,
  // why).  Letters of either case; blanks are ignored.
  static std::optional<RecordLayout> compile(std::string_view text);
  static std::optional<RecordLayout> compile(std::string_view text, std::string* why);

 private:
  friend class RecordReader;
  RecordLayout() = default;
  std::vector<record_detail::Step> steps_;
  std::size_t reversion_ = 0;          // step where reversion restarts
  bool reversion_has_data_ = false;    // whether reversion can take items
};

// Reads one record, starting at the next line of f.
RecordStatus read_record(TextFile& f, const RecordLayout& layout, std::initializer_list<RecordTarget> targets);
RecordStatus read_record(TextFile& f, const RecordLayout& layout, std::span<const RecordTarget> targets);

// Reads one record whose first line has already been taken from `more` (or
// from elsewhere) as `line`; "/" and reversion go on in `more`.
RecordStatus read_record(std::string_view line, TextFile& more, const RecordLayout& layout,
                         std::initializer_list<RecordTarget> targets);
RecordStatus read_record(std::string_view line, TextFile& more, const RecordLayout& layout,
                         std::span<const RecordTarget> targets);

// Reads one record from one line of text.  Nothing follows it: a "/" or a
// reversion that needs another line while items remain makes the record Bad.
RecordStatus read_record(std::string_view line, const RecordLayout& layout, std::initializer_list<RecordTarget> targets);
RecordStatus read_record(std::string_view line, const RecordLayout& layout, std::span<const RecordTarget> targets);

}  // namespace rt
