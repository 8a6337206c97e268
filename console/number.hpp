// Fortran number syntax on input: an optional sign, digits with an optional
// point, and an optional exponent written with E, e, D or d, or as a bare sign
// ("1.5+3").  Reading never raises a floating-point trap: a real too large
// for a double, or an integer beyond 32 bits, is simply unreadable.
#pragma once

#include <cstdint>
#include <string_view>

namespace fnum {

// A free-format value: the token holds no blanks.
bool read_real(std::string_view token, double& out);
bool read_int(std::string_view token, std::int32_t& out);

// The whole token as std::from_chars reads a double (an optional minus,
// digits with an optional point, an optional exponent with e or E), with the
// same value to the last bit; false where from_chars would stop early or find
// the value out of range.  Short decimals, as files of numbers hold them, are
// converted without from_chars.
bool read_decimal(std::string_view token, double& out);

// A fixed-column field.  Blanks are ignored (or read as zeros with
// blank_zero); an all-blank field reads as 0.  Without a point the last
// `decimals` digits are decimals; without an exponent the value is divided by
// 10^scale (the kP scale factor).
bool read_real_field(std::string_view field, int decimals, int scale, bool blank_zero, double& out);
bool read_int_field(std::string_view field, bool blank_zero, std::int32_t& out);

}  // namespace fnum
