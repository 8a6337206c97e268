// The parameter file of the modelling run and the readers of its .GPS, .GP2
// and .tdo files.
#pragma once

#include <string>
#include <string_view>

#include "analysis/run_data.hpp"
#include "console/text_file.hpp"

// The first token of a parameter-file line: left-adjusted, cut at the first
// blank, comma, colon or equals sign after its first character, "none" for
// NONE in any case, at most 80 characters.
std::string Parameter_Token(std::string_view line);
// The token of the next line of the parameter file; Parameter_File_Error at
// its end.
std::string Read_Parameter_Token(rt::TextFile& unit);
// The console-only notice on a parameter file that cannot be read; stops.
[[noreturn]] void Parameter_File_Error();

namespace triage {

// A number read from a data file that the arithmetic can take: finite and
// at most 1E20 in magnitude (no coordinate, velocity or sigma comes near).
// A larger one would overflow in the sums of squares and distances.
bool usable_datum(double v);

// The parameter-file dialogue: name token, fault, .GPS, .GP2 and grid files.
void Read_Parameter_File(Triage_Run& run);
// The .GPS benchmarks in two passes.
void Read_GPS_File(Triage_Run& run);
// The covariance of the .GPS benchmarks.
void Read_GP2_File(Triage_Run& run);
// The run's benchmarks and misfits from "g" + name token + ".tdo".
void Read_tdo_File(Triage_Run& run);

}  // namespace triage
