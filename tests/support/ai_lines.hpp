// Reading the lines of a written .ai page back: the path steps ("x y m",
// "x y l", "x1 y1 x2 y2 x3 y3 c") and the text lines ("(...) Tx").
#pragma once

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace rt_test {

// One path step: its operator and its numbers (two for "m" and "l", six for
// "c"; the last two are where the step ends).
struct Path_Step {
  char op = ' ';
  std::vector<double> v;
  double end_x() const { return v[v.size() - 2]; }
  double end_y() const { return v[v.size() - 1]; }
};

// The step a line writes, if it is one: numbers and then "m", "l" or "c".
inline std::optional<Path_Step> path_step(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  if (w.empty() || w.back().size() != 1) return std::nullopt;
  Path_Step step;
  step.op = w.back()[0];
  const std::size_t numbers = step.op == 'c' ? 6 : step.op == 'm' || step.op == 'l' ? 2 : 0;
  if (numbers == 0 || w.size() != numbers + 1) return std::nullopt;
  for (std::size_t i = 0; i < numbers; ++i) {
    char* end = nullptr;
    const double x = std::strtod(w[i].c_str(), &end);
    if (end != w[i].c_str() + w[i].size()) return std::nullopt;
    step.v.push_back(x);
  }
  return step;
}

// The line writes a text ("(...) Tx").
inline bool is_text_line(const std::string& line) {
  return line.size() > 5 && line.front() == '(' && line.ends_with(") Tx");
}

// The text of such a line as written, escapes and all.
inline std::string written_text(const std::string& line) { return line.substr(1, line.size() - 5); }

}  // namespace rt_test
