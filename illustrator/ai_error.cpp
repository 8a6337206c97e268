/*
 * Writes one console record, then ends the run through Traceback.
 */
#include "illustrator/ai_error.hpp"

#include "console/runtime.hpp"
#include "console/stops.hpp"

[[noreturn]] void ai_error(std::string_view record) {
  rt::write_record(record);
  Traceback();
}
