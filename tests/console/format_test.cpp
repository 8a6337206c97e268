/*
 * Checks the ff formatter, which writes values under Fortran-style layouts. Real fields are driven
 * by a table through ff::format, while rounding and overflow go mostly through the direct helpers
 * ff::F, ff::E, ff::ES and ff::I. The later tests cover integers, texts, layout control such as
 * groups and slashes, and the logic_error raised when layout and values do not match.
 */
#include "console/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The expected text is the full record, so its leading blanks count towards the field width.
struct FieldCase {
  const char* layout;
  double value;
  const char* expected;
};

// Every real descriptor the program writes, through the layout interpreter.
const FieldCase real_cases[] = {
    {"(F6.1)", 100.25, " 100.3"},
    {"(F5.2)", 0.125, " 0.13"},
    {"(F4.2)", -0.25, "-.25"},
    {"(F4.2)", 0.25, "0.25"},
    {"(F7.3)", -0.0004, " -0.000"},
    {"(F7.3)", -0.0005, " -0.001"},      // just above the tie in binary
    {"(F6.1)", 0.05, "   0.1"},           // 0.05 is above the tie in binary
    {"(F6.1)", 0.25, "   0.3"},
    {"(F6.1)", 0.35, "   0.3"},           // 0.35 is below the tie in binary
    {"(F6.1)", 2.5, "   2.5"},
    {"(F4.0)", 2.5, "  3."},
    {"(F4.0)", -0.5, " -1."},
    {"(F6.1)", 99999.96, "******"},
    {"(F6.1)", -9999.9, "******"},
    {"(F6.1)", -999.94, "-999.9"},
    {"(F8.6)", 0.1234565, "0.123456"},   // just below the tie in binary
    {"(F8.6)", 1.0, "1.000000"},
    {"(F10.5)", 0.0, "   0.00000"},
    {"(F20.9)", 123456.7, "    123456.700000000"},
    {"(E12.4)", -1.0, " -0.1000E+01"},
    {"(E12.4)", 0.0, "  0.0000E+00"},
    {"(E12.4)", 12345.0, "  0.1235E+05"},
    {"(E12.4)", 0.00012346, "  0.1235E-03"},
    {"(E12.4)", 0.00012345, "  0.1234E-03"},   // just below the tie in binary
    {"(E12.4)", 1.0e100, "  0.1000+101"},
    {"(E12.4)", 1.0e-100, "  0.1000E-99"},
    {"(E12.4)", 1.0e-101, "  0.1000-100"},
    {"(E10.4)", -1.0, "-.1000E+01"},
    {"(E9.4)", -1.0, "*********"},
    {"(E12.4E3)", 1.0e100, " 0.1000E+101"},
    {"(ES15.6)", 3.0, "   3.000000E+00"},
    {"(ES15.6)", -0.000123456789, "  -1.234568E-04"},
    {"(ES15.6)", 0.0, "   0.000000E+00"},
    {"(1PE9.2)", 0.125, " 1.25E-01"},
    {"(1PE9.2)", 9.995, " 9.99E+00"},  // just below the tie in binary
    {"(1PE9.2)", 9.9951, " 1.00E+01"},
    {"(1PE10.3)", 999999999.4, " 1.000E+09"},
    {"(1PE10.3)", 1.0e9, " 1.000E+09"},
    {"(1PE10.3)", 2.5e-6, " 2.500E-06"},
    {"(1PE8.1)", 0.25, " 2.5E-01"},
    {"(1PE8.1)", 0.75, " 7.5E-01"},
    {"(D12.4)", 1.0, "  0.1000D+01"},
    {"(SP,F6.2)", 1.5, " +1.50"},
    {"(SP,F6.2)", -1.5, " -1.50"},
    {"(2PE12.4)", 12.5, "  12.500E+00"},
    {"(-1PE12.4)", 12.5, "  0.0125E+03"},
    {"(1P,F6.2)", 1.5, " 15.00"},
};

// The zero before the point gives way when the width is short: F4.2 writes -0.25 as -.25 but keeps
// 0.25. A three-digit exponent pushes out the letter, as in 0.1000+101, unless E3 reserves room
// for it. A scale factor multiplies an F field, so 1P turns 1.5 into 15.00, but in an E field it
// just moves the point and adjusts the exponent.
TEST(Formatter, RealFieldsFollowTheRecordLayoutRules) {
  for (const auto& c : real_cases) {
    EXPECT_EQ(ff::format(c.layout, {c.value}), c.expected) << c.layout << " of " << c.value;
  }
}

TEST(Formatter, TiesRoundAwayFromZeroOnTheExactBinaryValue) {
  // 0.125, 0.375, 2.5 and 0.0625 are exact; 1.005 is not (it lies below the tie).
  EXPECT_EQ(ff::F(0.375, 5, 2), " 0.38");
  EXPECT_EQ(ff::F(-0.375, 5, 2), "-0.38");
  EXPECT_EQ(ff::F(0.0625, 6, 3), " 0.063");
  EXPECT_EQ(ff::F(1.005, 5, 2), " 1.00");
  // The carry adds a digit, and the result with its point just fills the three columns.
  EXPECT_EQ(ff::F(9.5, 3, 0), "10.");
  EXPECT_EQ(ff::E(0.5, 8, 0), "********");   // E with no digits has no form
  EXPECT_EQ(ff::E(625.0, 10, 2), "  0.63E+03");
  // 0.995 is a tie at two digits and rounds up to 1.00, so the mantissa goes back to 0.10 and the
  // exponent rises from 3 to 4.
  EXPECT_EQ(ff::E(995.0, 10, 2), "  0.10E+04");
  EXPECT_EQ(ff::ES(2.5, 8, 0), "  3.E+00");
}

TEST(Formatter, NonFiniteValuesAndOverflowFillWithAsterisks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ff::F(nan, 6, 1), "******");
  EXPECT_EQ(ff::F(-inf, 6, 1), "******");
  EXPECT_EQ(ff::E(inf, 12, 4), "************");
  EXPECT_EQ(ff::ES(nan, 15, 6), "***************");
  EXPECT_EQ(ff::F(1.0e300, 12, 2), "************");
  EXPECT_EQ(ff::I(123, 2), "**");
  // The sign needs a column of its own, so -10 takes three.
  EXPECT_EQ(ff::I(-10, 2), "**");
}

TEST(Formatter, IntegersTextsAndLogicals) {
  EXPECT_EQ(ff::format("(I2)", {9}), " 9");
  EXPECT_EQ(ff::format("(I12)", {-2147483647}), " -2147483647");
  // The number after the point is the least count of digits, filled with zeros; with 0, as in the
  // next check, a zero value leaves the field blank.
  EXPECT_EQ(ff::format("(I6.3)", {7}), "   007");
  EXPECT_EQ(ff::format("(I4.0)", {0}), "    ");
  EXPECT_EQ(ff::format("(SP,I4)", {7}), "  +7");
  EXPECT_EQ(ff::format("(A5)", {"abc"}), "  abc");
  // A text that is too long keeps its left end, whereas a short one is set to the right of its
  // field.
  EXPECT_EQ(ff::format("(A2)", {"abc"}), "ab");
  EXPECT_EQ(ff::format("(A)", {"abc "}), "abc ");
  EXPECT_EQ(ff::format("(L3)", {true}), "  T");
  EXPECT_EQ(ff::format("(Z4)", {255}), "  FF");
  EXPECT_EQ(ff::format("(3X,'x')", {}), "   x");
}

TEST(Formatter, LayoutsWithGroupsSlashesAndReversion) {
  EXPECT_EQ(ff::format("(' ERROR: Diagonal element is non-positive: ',2I6,E12.4)", {3, 3, 0.0}),
            " ERROR: Diagonal element is non-positive:      3     3  0.0000E+00");
  EXPECT_EQ(ff::format("(2F10.5)", {1.0, -2.0}), "   1.00000  -2.00000");
  EXPECT_EQ(ff::format("(' a',I2/' b',I2)", {1, 2}), " a 1\n b 2");
  // The slash opens a second record that stays empty, which shows as a closing line end.
  EXPECT_EQ(ff::format("('x',/)", {}), "x\n");
  // When items remain at the end of the layout, it starts again on a new record.
  EXPECT_EQ(ff::format("(3I3)", {1, 2, 3, 4, 5}), "  1  2  3\n  4  5");
  // With a group in the layout, the restart goes back to that group, so the leading 'h' is not
  // written twice.
  EXPECT_EQ(ff::format("('h',2(I2,'|'))", {1, 2, 3}), "h 1| 2|\n 3|");
  // Text after the last item is written up to the next data descriptor.
  EXPECT_EQ(ff::format("(I2,' mm/a',I2,' end')", {5}), " 5 mm/a");
  // The colon ends the output once no items are left, so the text after it is dropped.
  EXPECT_EQ(ff::format("(I2,:,' more')", {5}), " 5");
  // T2 goes back to column 2 and the X overwrites the t there; the doubled quote stands for one.
  EXPECT_EQ(ff::format("('it''s',T2,'X')", {}), "iX's");
  EXPECT_EQ(ff::format("(5HHello,1X,A)", {"you"}), "Hello you");
  // 5X just moves the position, so no blanks appear unless something is written after it.
  EXPECT_EQ(ff::format("(A,5X)", {"ab"}), "ab");
  auto recs = ff::records("(I3)", {1, 2});
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1], "  2");
}

TEST(Formatter, ProgrammingErrorsAreReported) {
  EXPECT_THROW(ff::format("(I3)", {1.5}), std::logic_error);
  EXPECT_THROW(ff::format("(F8.3", {1.5}), std::logic_error);
  // The first item is valid, so this shows that each item is checked against its own descriptor.
  EXPECT_THROW(ff::format("(I3)", {1, 2.0}), std::logic_error);
}

}  // namespace
