/*
 * Counts an element's contour levels in double and ends the run with a console message when they
 * exceed the limit.
 */
#include "femaps/element_levels.hpp"

#include <cmath>
#include <string>

#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"

double Element_Level_Count(double lo, double hi, double contour_interval) {
  // A NaN bound fails this comparison too and counts as no levels.
  if (!(hi >= lo)) return 0.0;
  // Values 0.5 to 3.2 at interval 1 give 3 - 1 + 1 = 3; 1.2 to 1.8 give 1 - 2 + 1 = 0.
  return std::floor(hi / contour_interval) - std::ceil(lo / contour_interval) + 1.0;
}

void Check_Element_Levels(std::string_view routine, double lo, double hi, double contour_interval) {
  const double count = Element_Level_Count(lo, hi, contour_interval);
  if (!(count > ck_max_element_levels)) return;
  rt::write_record(" ERROR: Contour interval is too small in " + std::string(routine) + ":");
  // Capped first because casting a double beyond the long long range is undefined.
  const long long shown = count < 9e15 ? static_cast<long long>(count) : 9000000000000000LL;
  std::string interval = ff::ES(contour_interval, 12, 3);
  interval.erase(0, interval.find_first_not_of(' '));
  rt::write_record("        contour_interval = " + interval + " gives " + std::to_string(shown) +
                   " levels in one element;");
  Traceback_With("        at most " + std::to_string(ck_max_element_levels) + " are drawn.");
}
