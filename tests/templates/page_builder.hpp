// Builds a test page on a model .ai file the way the page writer copies one: the model's lines
// without the sample region between "u % KXQ begin cut" and "U % KXQ end cut", the drawing
// before "%%PageTrailer", CRLF line ends. Optionally the bounding boxes become a given box.
// Before "%%PageTrailer" a check line makes Ghostscript fail when the drawing left anything on
// the operand stack or changed the dictionary stack.
#pragma once

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/render_ai.hpp"

namespace rt_test {

struct Box {
  double left, bottom, right, top;
};

inline std::string page_on_model(const std::filesystem::path& model, const std::string& drawing,
                                 const std::optional<Box>& box = std::nullopt) {
  std::istringstream lines(read_file(model));
  std::string page;
  std::string line;
  bool copying = true;
  auto put = [&page](const std::string& text) { page += text + "\r\n"; };
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("u % KXQ begin cut", 0) == 0) {
      copying = false;
    } else if (line.rfind("U % KXQ end cut", 0) == 0) {
      copying = true;
    } else if (box && (line.rfind("%%BoundingBox:", 0) == 0 || line.rfind("%%HiResBoundingBox:", 0) == 0)) {
      char numbers[64];
      std::snprintf(numbers, sizeof numbers, " %6.1f %6.1f %6.1f %6.1f", box->left, box->bottom, box->right,
                    box->top);
      put(line.substr(0, line.find(':') + 1) + numbers);
    } else if (line.rfind("%%PageTrailer", 0) == 0) {
      std::istringstream body(drawing);
      std::string drawn;
      while (std::getline(body, drawn)) put(drawn);
      put("count 0 ne {operand_stack_not_empty} if currentdict Resid_Triage_AI ne {dictionary_stack_changed} if");
      put(line);
      copying = true;
    } else if (copying) {
      put(line);
    }
  }
  return page;
}

}  // namespace rt_test
