/*
 * Turns the bytes of a page into points, text boxes and a frame, then lists as messages the marks
 * that leave the bounding box and the texts that collide. extent_problems starts with read_marks,
 * which goes through the lines once and carries the line width, current path and text settings
 * from one line to the next. Judging waits until that pass is done, because the frame may be
 * stroked after texts that have to be sorted by it. An empty list means that no problem was found.
 */
#include "tests/support/ai_extent.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/support/ai_lines.hpp"

namespace rt_test {

namespace {

constexpr double kSlack = 0.05;   // half the 0.1-point resolution of the file
constexpr double kWidthPerSize = 0.5;
constexpr double kAscent = 0.75;
constexpr double kDescent = 0.21;
constexpr double kLegendGap = 10.0;

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// True only when the whole word is a number. v is written either way: "12x" returns false but
// leaves 12 in v.
bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// The text between "(" and ") Tx", unescaped.
std::string text_of(const std::string& line) {
  const std::string body = written_text(line);
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // A backslash before a digit is taken as a three-digit octal code and counts as one character,
    // since the box length depends on the count: "5\260" becomes "5?", two characters. Any other
    // escaped character stands for itself.
    if (body[i] == '\\' && i + 1 < body.size()) {
      if (i + 3 < body.size() && std::isdigit(static_cast<unsigned char>(body[i + 1]))) {
        out += '?';
        i += 3;
      } else {
        out += body[++i];
      }
    } else {
      out += body[i];
    }
  }
  return out;
}

bool inside(const Page_Box& outer, double x, double y) {
  return x >= outer.x0 - kSlack && x <= outer.x1 + kSlack && y >= outer.y0 - kSlack && y <= outer.y1 + kSlack;
}

// The shared part must be wider and higher than the slack, so boxes that merely touch do not
// count.
bool overlap(const Page_Box& a, const Page_Box& b) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > kSlack && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > kSlack;
}

// Overlapping, or touching so that the two read as one ("5" and "5 same").
bool run_together(const Page_Box& a, const Page_Box& b) {
  // The negative limit lets a small gap count as touching: boxes ending at 10.0 and starting at
  // 10.04 run together, a start at 10.1 keeps them apart.
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > -kSlack &&
         std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > -kSlack;
}

std::string box_text(const Page_Box& b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)..(%.1f, %.1f)", b.x0, b.y0, b.x1, b.y1);
  return buf;
}

}  // namespace

Ai_Marks read_marks(const std::string& bytes) {
  Ai_Marks marks;
  std::istringstream in(bytes);
  std::string line;
  int n = 0;
  bool locked = false, after_setup = false;
  double width = -1;
  // Text object being read.
  double c = 1, s = 0, ax = 0, ay = 0, size = 0;
  int align = 0;
  // The path being read, for the frame.
  std::vector<std::pair<double, double>> path;
  double path_width = -1;
  while (std::getline(in, line)) {
    ++n;
    // With CRLF line ends getline leaves the '\r', and exact matches such as "%%EndSetup" would
    // fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("%%BoundingBox:", 0) == 0) {
      const std::vector<std::string> w = split(line.substr(14));
      if (w.size() == 4 && number(w[0], marks.bounding_box.x0) && number(w[1], marks.bounding_box.y0) &&
          number(w[2], marks.bounding_box.x1) && number(w[3], marks.bounding_box.y1)) {
        marks.has_bounding_box = true;
      }
      continue;
    }
    if (line == "%%EndSetup") after_setup = true;
    // The bounding box is read above this point because it may stand in the header; drawing
    // operators count only after the setup.
    if (!after_setup) continue;
    if (line == "1 A") locked = true;
    if (line == "0 A") locked = false;
    // Settings made between "1 A" and "0 A" are skipped along with the marks.
    if (locked) continue;
    const std::vector<std::string> w = split(line);
    if (w.empty()) continue;
    const std::string& op = w.back();
    if (op == "w" && w.size() == 2) {
      number(w[0], width);
    } else if (const auto step = path_step(line)) {
      if (step->op == 'm') {
        path.clear();
        // The frame test uses the width in force when the path began, not one set later.
        path_width = width;
      }
      // A "c" step adds its two control points as well as its end. A curve stays within the hull
      // of these points, so it cannot leave the box unless one of them does.
      for (std::size_t i = 0; i + 1 < step->v.size(); i += 2) {
        marks.points.push_back({step->v[i], step->v[i + 1], n});
        path.emplace_back(step->v[i], step->v[i + 1]);
      }
    } else if (op == "s" && w.size() == 1 && !marks.has_frame && path.size() == 5 && path_width == 2.0) {
      // A closed rectangle with its sides along the axes.
      double x0 = path[0].first, x1 = x0, y0 = path[0].second, y1 = y0;
      for (const auto& [x, y] : path) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
      // The path must return to its start, and each point must sit on an extreme in both x and y.
      // Exact comparison works because the extremes are copies of the same values.
      bool corners = path.front() == path.back();
      for (const auto& [x, y] : path) corners = corners && (x == x0 || x == x1) && (y == y0 || y == y1);
      if (corners && x1 > x0 && y1 > y0) {
        marks.has_frame = true;
        marks.frame = {x0, y0, x1, y1};
      }
    } else if (op == "Xh" && w.size() == 12 && w[0] == "[") {
      double dx = 0, dy = 0, xl = 0, yt = 0, ncol = 0, nrow = 0;
      if (number(w[1], dx) && number(w[4], dy) && number(w[5], xl) && number(w[6], yt) && number(w[8], ncol) &&
          number(w[9], nrow)) {
        marks.points.push_back({xl, yt, n});
        // The opposite corner lies right of and below the first, whatever the sign of dy: from
        // (40, 160), two columns and two rows of 50 points reach (140, 60).
        marks.points.push_back({xl + dx * ncol, yt - std::fabs(dy) * nrow, n});
      }
    } else if (op == "Tp" && w.size() == 8) {
      // Only the first matrix column and the anchor are kept; the corners below take the second
      // column as (-s, c), which holds for a pure turn.
      number(w[0], c);
      number(w[1], s);
      number(w[4], ax);
      number(w[5], ay);
    } else if (op == "Ta" && w.size() == 2) {
      align = std::atoi(w[0].c_str());
    } else if (op == "Tf" && w.size() == 3) {
      number(w[1], size);
    } else if (is_text_line(line)) {
      Page_Text t;
      t.text = text_of(line);
      // Tested on the raw text, since text_of has already replaced the code by '?'.
      t.degrees = written_text(line).find("\\260") != std::string::npos;
      t.size = size;
      const double len = kWidthPerSize * size * static_cast<double>(t.text.size());
      // Alignment 0 starts at the anchor, 1 is centred on it, any other value ends there. Four
      // characters at size 10 are 20 points long and span 0..20, -10..10 or -20..0.
      const double u0 = align == 0 ? 0.0 : align == 1 ? -0.5 * len : -len;
      const double v0 = -kDescent * size, v1 = kAscent * size;
      bool first = true;
      for (double u : {u0, u0 + len}) {
        for (double v : {v0, v1}) {
          // With a quarter turn (c = 0, s = 1) at (500, 300), that left-aligned text covers x
          // 492.5..502.1 and y 300..320.
          const double x = ax + c * u - s * v, y = ay + s * u + c * v;
          if (first) {
            // The first corner seeds the box; starting from zeros would stretch it to the page
            // origin.
            t.box = {x, y, x, y};
            first = false;
          }
          t.box.x0 = std::min(t.box.x0, x);
          t.box.x1 = std::max(t.box.x1, x);
          t.box.y0 = std::min(t.box.y0, y);
          t.box.y1 = std::max(t.box.y1, y);
        }
      }
      marks.texts.push_back(t);
    }
  }
  return marks;
}

std::vector<std::string> extent_problems(const std::string& bytes) {
  const Ai_Marks marks = read_marks(bytes);
  std::vector<std::string> problems;
  if (!marks.has_bounding_box) return {"no %%BoundingBox"};
  const Page_Box& bb = marks.bounding_box;
  for (const Ai_Marks::Point& p : marks.points) {
    if (!inside(bb, p.x, p.y)) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "line %d: point (%.1f, %.1f) outside the bounding box", p.line, p.x, p.y);
      problems.emplace_back(buf);
    }
  }
  // Legend texts lie in the strips, a legend gap (10 points) or more from the
  // map frame; the border's tick labels are nearer.
  const Page_Box around_frame{marks.frame.x0 - kLegendGap, marks.frame.y0 - kLegendGap,
                              marks.frame.x1 + kLegendGap, marks.frame.y1 + kLegendGap};
  // Points into marks.texts, which stays unchanged until the function returns.
  std::vector<const Page_Text*> legend;
  for (const Page_Text& t : marks.texts) {
    if (!inside(bb, t.box.x0, t.box.y0) || !inside(bb, t.box.x1, t.box.y1)) {
      problems.push_back("text \"" + t.text + "\" " + box_text(t.box) + " reaches outside the bounding box " +
                         box_text(bb));
    }
    // For a frame spanning x 100..500 the widened one spans 90..510, and a text reaching into it
    // by more than the slack is left out.
    if (!marks.has_frame || !overlap(t.box, around_frame)) legend.push_back(&t);
  }
  std::vector<const Page_Text*> degrees;
  for (const Page_Text& t : marks.texts) {
    if (t.degrees) degrees.push_back(&t);
  }
  // A degree label outside the widened frame belongs to both groups, so two such labels that
  // collide are listed once per group.
  for (const std::vector<const Page_Text*>* group : {&legend, &degrees}) {
    const std::vector<const Page_Text*>& g = *group;
    for (std::size_t i = 0; i < g.size(); ++i) {
      for (std::size_t j = i + 1; j < g.size(); ++j) {
        if (run_together(g[i]->box, g[j]->box)) {
          problems.push_back("texts \"" + g[i]->text + "\" " + box_text(g[i]->box) + " and \"" + g[j]->text +
                             "\" " + box_text(g[j]->box) + " run into each other");
        }
      }
    }
  }
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace rt_test
