// The small model .ai files the tests draw on, shared by every test folder.
#pragma once

#include <string>

namespace rt_test {

// Renders with Ghostscript: defines every operator the writer emits.
inline std::string render_model_ai() { return std::string(RT_TESTS_DIR) + "/illustrator/data/render_model.ai"; }
// The minimal model of the page writer's golden copy tests.
inline std::string copy_model_ai() { return std::string(RT_TESTS_DIR) + "/illustrator/data/model7.ai"; }

}  // namespace rt_test
