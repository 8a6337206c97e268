// The page writer's error stop: its message, then the fatal-error notice.
#pragma once

#include <string_view>

// Writes the console record (its first character is the control character)
// and stops the run through Traceback.
[[noreturn]] void ai_error(std::string_view record);
