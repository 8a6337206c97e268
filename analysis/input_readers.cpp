#include "analysis/input_readers.hpp"

#include <new>
#include <string>

#include "analysis/gp2_reader.hpp"
#include "analysis/run_log.hpp"
#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"

std::string Parameter_Token(std::string_view line) {
  std::string s = rt::pad_cut(line, 132);
  const std::size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  const std::size_t cut = s.size() > 1 ? s.find_first_of(" ,:=", 1) : std::string::npos;
  if (cut != std::string::npos) s.resize(cut);
  if (s.size() == 4) {
    std::string lower = s;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "none") return "none";
  }
  if (s.size() > 80) s.resize(80);
  return std::string(rt::trim_right(s));
}

std::string Read_Parameter_Token(rt::TextFile& unit) {
  std::string line;
  if (unit.next(line, 132) != rt::TextFile::Status::Ok) Parameter_File_Error();
  return Parameter_Token(line);
}

[[noreturn]] void Parameter_File_Error() {
  const std::string rule = " " + std::string(74, '=');
  for (const char* record : {
           " ", rule.c_str(), " ERROR DURING READING OF PARAMETER FILE", " ",
           " Please review the proper format, which is listed in the introductory",
           " comment lines of Tessadyn.", " ",
           " The number (and ordering) of parameters changed between Tessadyn v1.x",
           " and Tessadyn v2.x~3.x; then changed again with Tessadyn v4.x.", " ",
           " Errors may occur when input parameter files prepared for Tessadyn v1.x,",
           " 2.x, or 3.x are read by this program, Tessadyn v.4, which has different",
           " parameters and/or parameter ordering.", " ",
           " After you have read this message, Resid_Triage will stop.",
           " Please correct the input parameter file and re-start it.", rule.c_str()}) {
    rt::write_record(record);
  }
  triage::error_stop();
}

namespace triage {

namespace {

// Lines of the parameter file that are passed over; the end of the file here
// is an input error.
void skip_lines(rt::TextFile& f, int count) {
  std::string_view line;
  for (int k = 0; k < count; ++k) {
    if (f.next(line) != rt::TextFile::Status::Ok) {
      rt::runtime_error("Unexpected end of file " + f.path() + " after line " + std::to_string(f.line_number()) +
                        ".");
    }
  }
}

}  // namespace

void Read_Parameter_File(Triage_Run& run) {
  rt::write_record(" ");
  rt::write_record(" Enter the name of a parameter file (p*.tdi) used in the Tessadyn run:");
  run.parameter_file.clear();
  Prompt_Character("Which parameter file was used?", run.parameter_file, run.parameter_file);
  log_line("");
  log_line("Enter the name of a parameter file (p*.tdi) used in the Tessadyn run:");
  log_line(rt::trim_right(run.parameter_file));

  rt::TextFile f;
  if (!f.open(std::string(rt::trim_right(run.parameter_file)))) {
    rt::write_record(" ERROR: This parameter file was not found (in current folder).");
    error_stop();
  }
  run.name_token = Read_Parameter_Token(f);
  run.title_token = !run.name_token.empty() && run.name_token[0] == '_' ? run.name_token.substr(1) : run.name_token;
  rt::write_record(" Name-token for this Tessadyn run was: " + run.name_token);

  skip_lines(f, 6);
  double line8 = 0;
  const rt::FreeStatus st = rt::read_free(f, {line8});
  if (st != rt::FreeStatus::Ok) {
    rt::runtime_error("Cannot read a number from line " + std::to_string(f.line_number()) + " of " + f.path() +
                      ".");
  }
  skip_lines(f, 4);
  run.run_fault_file = Read_Parameter_Token(f);
  skip_lines(f, 2);
  run.GPS_file = Read_Parameter_Token(f);
  run.GP2_file = Read_Parameter_Token(f);
  if (run.GP2_file == "none") {
    both(" ERROR: It is not appropriate to use Resid_Triage to analyze this Tessadyn model,");
    both("        because no velocity covariance (.GP2) file was used in its creation.",
         "       because no velocity covariance (.GP2) file was used in its creation.");
    error_stop();
  }
  skip_lines(f, 2);
  run.run_grid_file = Read_Parameter_Token(f);
  f.close();

  rt::write_record(" ");
  rt::write_record(" NOTE that the following two files, used by Tessadyn, need to be available:");
  rt::write_record("     " + run.GPS_file);
  rt::write_record("     " + run.GP2_file);
  rt::write_record(" (If they are not in the current folder, please move them in now.)");
  Pause_Until_Enter();
  log_line("");
  log_line("NOTE that the following two files, used by Tessadyn, need to be available:");
  log_line("    " + run.GPS_file);
  log_line("    " + run.GP2_file);
  log_line("(If they are not in the current folder, please move them in now.)");
}

void Read_GP2_File(Triage_Run& run) {
  const std::size_t n2 = 2 * static_cast<std::size_t>(run.n_GPS);
  try {
    run.full_GP2.assign(n2 * n2, 0.0);
  } catch (const std::bad_alloc&) {
    both(" ERROR: not enough memory for the covariance of " + std::to_string(run.n_GPS) + " benchmarks.");
    error_stop();
  }
  rt::TextFile f;
  if (!f.open(run.GP2_file)) {
    both(" ERROR: This expected .GP2 file was not found (in current folder).");
    error_stop();
  }
  const GP2_Outcome r = read_GP2(f, run.n_GPS, run.full_GP2);
  f.close();
  switch (r.kind) {
    case GP2_Outcome::Bad_Diagonal:
      both(ff::format("(' ERROR: Diagonal element is non-positive: ',2I6,E12.4)", {r.i, r.j, r.value}));
      error_stop();
    case GP2_Outcome::Bad_Index: {
      both(" ERROR: The triple on line " + std::to_string(r.line) + " of " + run.GP2_file +
           " has an index outside 1.." + std::to_string(n2) + ":");
      const std::string triple = ff::format("('i = ',I11,', j = ',I11,', value = ',E12.4)", {r.i, r.j, r.value});
      both("        " + triple, "       " + triple);
      both(" (The " + std::to_string(run.n_GPS) + " .GPS benchmarks have " + std::to_string(n2) +
           " velocity components.)");
      error_stop();
    }
    case GP2_Outcome::Stopped:
      both(" WARNING: Reading of " + run.GP2_file + " stopped at line " + std::to_string(r.line) +
           ", which does not hold a triple (i, j, value);");
      both("          the rest of the file is ignored, and " + std::to_string(r.triples) + " triples were kept.",
           "         the rest of the file is ignored, and " + std::to_string(r.triples) + " triples were kept.");
      break;
    case GP2_Outcome::Complete:
      break;
  }
  both(" .GP2 file " + run.GP2_file + " has also been read.");
}

}  // namespace triage
