// The three bitmap colour scales row by row, against the published tables
// written out here once more: a row swapped, mistyped or shifted in the code
// shows up as the row it belongs to.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "overlays/value_colors.hpp"

namespace {

struct Rgb {
  int r, g, b;
};

void expect_rgb(const RGB_code& got, const Rgb& want, const char* scale, int row) {
  EXPECT_EQ(got.red, want.r) << scale << " row " << row;
  EXPECT_EQ(got.green, want.g) << scale << " row " << row;
  EXPECT_EQ(got.blue, want.b) << scale << " row " << row;
}

// The stepped atlas scale: row n covers fractions (n - 1)/44 up to n/44.
constexpr std::array<Rgb, 44> kansas = {{
    {16, 0, 90},    {24, 24, 107},  {0, 8, 123},    {0, 69, 123},   {16, 93, 140},  {57, 121, 156},
    {24, 138, 156}, {82, 166, 173}, {74, 190, 181}, {82, 211, 189}, {123, 231, 206},
    {115, 219, 189}, {99, 199, 165}, {74, 178, 140}, {33, 162, 107}, {66, 150, 107}, {66, 125, 90},
    {57, 109, 74},  {24, 89, 49},   {0, 69, 0},     {0, 77, 0},     {0, 97, 0},
    {74, 109, 49},  {90, 117, 49},  {107, 130, 57}, {107, 142, 41}, {140, 166, 49}, {148, 178, 24},
    {173, 199, 16}, {198, 211, 107}, {222, 231, 132}, {247, 243, 140}, {255, 243, 173},
    {255, 227, 156}, {247, 203, 132}, {239, 186, 115}, {239, 178, 107}, {222, 158, 82},
    {206, 134, 57}, {181, 113, 49}, {132, 85, 41},  {123, 81, 49},  {99, 65, 41},   {74, 44, 16},
}};

// The smooth spectrum's anchors at the fractions 0, 1/9, ..., 1.
constexpr std::array<Rgb, 10> munsell = {{
    {255, 80, 255}, {192, 127, 255}, {0, 0, 255}, {31, 233, 255}, {0, 215, 103},
    {125, 255, 31}, {255, 255, 0},   {255, 193, 31}, {255, 0, 0}, {255, 80, 80},
}};

// The absolute elevation scale: a value takes the first threshold above it.
struct Threshold {
  double metres;
  Rgb rgb;
};
constexpr std::array<Threshold, 20> unavco = {{
    {-5000, {255, 75, 255}}, {-4000, {220, 0, 200}}, {-3000, {180, 0, 255}}, {-2500, {105, 0, 255}},
    {-2000, {50, 5, 255}},   {-1500, {15, 50, 255}}, {-1000, {0, 120, 255}}, {-500, {50, 195, 255}},
    {0, {100, 255, 255}},    {250, {100, 230, 110}}, {500, {160, 245, 150}}, {750, {247, 215, 104}},
    {1000, {220, 255, 20}},  {1500, {255, 225, 0}},  {2000, {255, 135, 0}},  {2500, {255, 75, 0}},
    {3000, {238, 80, 78}},   {4000, {255, 124, 124}}, {5000, {245, 179, 174}}, {6000, {255, 215, 215}},
}};

TEST(ColourTables, KansasRowByRow) {
  for (int n = 1; n <= 44; ++n) {
    // The middle of the row's fraction range, and just inside both of its ends.
    for (double f : {(n - 0.5) / 44, (n - 1 + 1e-9) / 44, (n - 1e-9) / 44}) {
      expect_rgb(DRGB_Kansas(f, 1), kansas[n - 1], "Kansas", n);
    }
  }
}

TEST(ColourTables, MunsellAnchorsAndTheMiddlesBetweenThem) {
  for (int i = 0; i < 10; ++i) {
    expect_rgb(DRGB_Munsell(i / 9.0, 1), munsell[i], "Munsell anchor", i + 1);
  }
  // Half way between two anchors: the mean of the two, rounded half away from zero.
  auto mid = [](int a, int b) { return (a + b + 1) / 2; };
  for (int i = 0; i < 9; ++i) {
    const Rgb& a = munsell[i];
    const Rgb& b = munsell[i + 1];
    expect_rgb(DRGB_Munsell((i + 0.5) / 9.0, 1), {mid(a.r, b.r), mid(a.g, b.g), mid(a.b, b.b)},
               "Munsell middle after anchor", i + 1);
  }
}

TEST(ColourTables, UnavcoRowByRow) {
  for (int i = 0; i < 20; ++i) {
    // Just below a threshold takes its row; on the threshold the next row (or grey).
    expect_rgb(DRGB_UNAVCO(unavco[i].metres - 0.5, 1), unavco[i].rgb, "UNAVCO", i + 1);
    const Rgb next = i + 1 < 20 ? unavco[i + 1].rgb : Rgb{230, 230, 230};
    expect_rgb(DRGB_UNAVCO(unavco[i].metres, 1), next, "UNAVCO on the threshold of", i + 1);
  }
}

}  // namespace
