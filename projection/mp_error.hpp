// The error stop of the projection module: the message record, then Traceback.
#pragma once

#include <string_view>

#include "console/runtime.hpp"
#include "console/stops.hpp"

namespace mp {

[[noreturn]] inline void stop_with(std::string_view message) {
  rt::write_record(message);
  Traceback();
}

}  // namespace mp
