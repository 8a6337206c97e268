// Checks where the marks of an .ai file lie against its %%BoundingBox, the
// box that a cropped rendering or a placed EPS keeps.
//
//   const std::vector<std::string> problems = rt_test::extent_problems(rt_test::read_file(path));
//   EXPECT_TRUE(problems.empty()) << rt_test::joined(problems);
//
// Every path point and raster corner must lie inside the box, and so must
// every text's estimated box: n characters at size s are 0.5 x s x n points
// long (placed by the text's alignment code), reaching 0.75 x s above the
// baseline and 0.21 x s below it, turned with the text.  No two legend texts
// may overlap or touch: the texts that lie wholly outside the map window
// widened by the legend gap of 10 points (so not the border's tick labels);
// the window is the map frame (the first closed rectangle stroked 2 points
// wide) when the file has one; without a frame every text counts.  Nor may two
// degree labels (texts holding the degree sign, as the border ticks write them)
// overlap or touch, wherever they lie.  The page background (the
// locked objects between "1 A" and "0 A") is exempt.  Coordinates are written
// to 0.1 point, so 0.05 point is allowed everywhere.
#pragma once

#include <string>
#include <vector>

namespace rt_test {

struct Page_Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Page_Text {
  std::string text;   // unescaped, "\260" as one character
  bool degrees = false;   // holds the degree sign
  double size = 0;
  Page_Box box;       // estimated, axis-aligned
};

struct Ai_Marks {
  bool has_bounding_box = false;
  Page_Box bounding_box;
  bool has_frame = false;
  Page_Box frame;
  std::vector<Page_Text> texts;
  // Every path point and raster corner, with its line number.
  struct Point {
    double x, y;
    int line;
  };
  std::vector<Point> points;
};

Ai_Marks read_marks(const std::string& bytes);
std::vector<std::string> extent_problems(const std::string& bytes);
std::string joined(const std::vector<std::string>& lines);

}  // namespace rt_test
