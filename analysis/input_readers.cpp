/*
 * Turns the files of one modelling run into the arrays of a Triage_Run, which is the only state
 * the readers share. Read_Parameter_File has to come first, because the other readers take their
 * file names or name token from it. Read_GPS_File must precede Read_GP2_File, since the benchmark
 * count fixes the order of the covariance matrix. The .GPS and .tdo readers work in two passes:
 * count_records finds how many records to keep, then the arrays are sized and filled. An unusable
 * file or value stops the run, while a file that breaks off early gives a warning and keeps what
 * came before.
 */
#include "analysis/input_readers.hpp"

#include <cmath>
#include <new>
#include <string>

#include <optional>

#include "analysis/gp2_reader.hpp"
#include "analysis/run_log.hpp"
#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/prompters.hpp"
#include "console/record_reader.hpp"
#include "console/runtime.hpp"

// For example, "  faults.dig : traces" gives "faults.dig". The search for a delimiter starts at
// the second character, so one in first place stays part of the token: "=a=b" gives "=a". A blank
// line gives an empty token, not an error.
std::string Parameter_Token(std::string_view line) {
  std::string s = rt::pad_cut(line, 132);
  const std::size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  const std::size_t cut = s.size() > 1 ? s.find_first_of(" ,:=", 1) : std::string::npos;
  if (cut != std::string::npos) s.resize(cut);
  // Only a token of exactly four characters can be the keyword, and it is folded in a copy, so a
  // file name such as "Nord" keeps its capitals. Read_Parameter_File relies on the lower-case
  // spelling when it tests for "none".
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

// The bound itself is accepted: its square, 1E40, is far below the limit of a double, about
// 1.8E308. NaN and the infinities fail the first test.
bool usable_datum(double v) { return std::isfinite(v) && std::fabs(v) <= 1.0e20; }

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
  // The title form drops one leading underscore: "_run7" becomes "run7". name_token keeps it,
  // because Read_tdo_File builds "g_run7.tdo" from it.
  run.title_token = !run.name_token.empty() && run.name_token[0] == '_' ? run.name_token.substr(1) : run.name_token;
  rt::write_record(" Name-token for this Tessadyn run was: " + run.name_token);

  skip_lines(f, 6);
  // The value goes no further than this method; the read only checks that a number stands here,
  // which can show up a file with another ordering of lines.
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
  // Each benchmark has two velocity components, so 3 benchmarks need a 6 x 6 matrix. Storage grows
  // with the square of the count: 10,000 benchmarks take 20,000 x 20,000 reals, or 3.2 GB, hence
  // the separate message when memory runs out.
  const std::size_t n2 = 2 * static_cast<std::size_t>(run.n_GPS);
  try {
    run.full_GP2.assign(n2 * n2, 0.0);
  } catch (const std::bad_alloc&) {
    both(" ERROR: not enough memory for the covariance of " + std::to_string(run.n_GPS) + " benchmarks.");
    error_stop();
  }
  const GP2_Outcome r = read_GP2(run.GP2_file, run.n_GPS, run.full_GP2);
  // The error cases need no break because error_stop does not return. Only Stopped and Complete
  // reach the closing message, so a partly read covariance is still used after its warning.
  switch (r.kind) {
    case GP2_Outcome::Not_Opened:
      both(" ERROR: This expected .GP2 file was not found (in current folder).");
      error_stop();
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

namespace triage {

namespace {

// The number of the last line holding anything but blanks (0 for none).
long last_nonblank_line(const std::string& path) {
  rt::TextFile f;
  if (!f.open(path)) return 0;
  long last = 0;
  std::string_view line;
  while (f.next(line) == rt::TextFile::Status::Ok) {
    if (line.find_first_not_of(" \t") != std::string_view::npos) last = f.line_number();
  }
  return last;
}

// The title, layout and column-header lines of a .GPS or .tdo file; the
// layout is that of line 2 (nullopt when it cannot be used).
std::optional<rt::RecordLayout> read_frame(rt::TextFile& f) {
  std::string lines[3];
  for (std::string& line : lines) {
    if (f.next(line, 132) != rt::TextFile::Status::Ok) {
      rt::runtime_error("Unexpected end of file " + f.path() + " after line " + std::to_string(f.line_number()) +
                        ".");
    }
  }
  return rt::RecordLayout::compile(lines[1]);
}

// Pass 1 of a benchmark file: the records whose first two reals can be read,
// up to the first that cannot; trailing blank lines are not records.  A
// stop before the last non-blank line is reported.
std::int32_t count_records(const std::string& path, const char* what) {
  const long last = last_nonblank_line(path);
  rt::TextFile f;
  if (!f.open(path)) rt::runtime_error("Cannot open " + path + " again for reading.");
  const std::optional<rt::RecordLayout> layout = read_frame(f);
  std::int32_t count = 0;
  double lon = 0, lat = 0;
  while (f.line_number() < last) {
    // Taken before the read, which moves the line number on, so that the warning names the line
    // where the failed record begins.
    const long first = f.line_number() + 1;
    if (!layout || rt::read_record(f, *layout, {lon, lat}) != rt::RecordStatus::Ok) {
      both(" WARNING: Line " + std::to_string(first) + " of " + path +
           " cannot be read with the record layout of its line 2;");
      both("          reading stopped there, and " + std::to_string(count) + " " + what + " records were kept.",
           "         reading stopped there, and " + std::to_string(count) + " " + what + " records were kept.");
      break;
    }
    ++count;
  }
  return count;
}

}  // namespace

void Read_GPS_File(Triage_Run& run) {
  {
    // The probe gives a missing file its own message on console and in the log, ahead of the
    // run-time error in count_records. Its block closes it before the passes open the file.
    rt::TextFile probe;
    if (!probe.open(run.GPS_file)) {
      both(" ERROR: This .GPS file was not found (in current folder).");
      error_stop();
    }
  }
  const std::int32_t N = count_records(run.GPS_file, "benchmark");
  run.n_GPS = N;
  const std::size_t n = static_cast<std::size_t>(N);
  run.GPS_Elon.assign(n, 0.0);
  run.GPS_Nlat.assign(n, 0.0);
  run.GPS_site.assign(n, std::string());

  rt::TextFile f;
  if (!f.open(run.GPS_file)) rt::runtime_error("Cannot open " + run.GPS_file + " again for reading.");
  const std::optional<rt::RecordLayout> layout = read_frame(f);
  // Takes the five reals between the latitude and the text fields; they must be read to reach the
  // site name.
  double unused[5] = {};
  std::string text;
  // Dereferencing the layout relies on pass 1: without a layout the count is 0 and this loop does
  // not run. Pass 1 tried only the first two reals, so a fault in a later field first shows here,
  // and stops the run instead of shortening the list.
  for (std::size_t i = 0; i < n; ++i) {
    const rt::RecordStatus st =
        rt::read_record(f, *layout,
                        {run.GPS_Elon[i], run.GPS_Nlat[i], unused[0], unused[1], unused[2], unused[3], unused[4],
                         {text, 80}, {run.GPS_site[i], 80}});
    if (st != rt::RecordStatus::Ok || !usable_datum(run.GPS_Elon[i]) || !usable_datum(run.GPS_Nlat[i])) {
      both(ff::format("(' ERROR while reading (Elon, Nlat) and SITE name of benchmark #',I6)",
                      {static_cast<long>(i + 1)}));
      error_stop();
    }
  }
  f.close();
  rt::write_record(" ");
  rt::write_record(ff::format("(' ',I8,' GPS sites were read from ',A)", {N, run.GPS_file}));
  log_line(ff::format("(I8,' GPS sites were read from ',A)", {N, run.GPS_file}));
}

// Needs name_token from Read_Parameter_File. The pause comes before the file is first opened, so
// the user can still move it into the folder.
void Read_tdo_File(Triage_Run& run) {
  run.tdo_file = "g" + run.name_token + ".tdo";
  rt::write_record(" ");
  rt::write_record(" NOTE that the following output file, created by Tessadyn, must be available:");
  rt::write_record("     " + run.tdo_file);
  rt::write_record(" (If it is not in the current folder, please move it in now.)");
  Pause_Until_Enter();
  log_line("");
  log_line("NOTE that the following output file, created by Tessadyn, must be available:");
  log_line("    " + run.tdo_file);
  log_line("(If it is not in the current folder, please move it in now.)");
  {
    rt::TextFile probe;
    if (!probe.open(run.tdo_file)) {
      both(" ERROR: This expected file was not found (in current folder).");
      error_stop();
    }
  }
  const std::int32_t M = count_records(run.tdo_file, "benchmark");
  run.n_bench = M;
  rt::write_record(" ");
  rt::write_record(ff::format("(' ',I6,' benchmarks found in file ',A)", {M, run.tdo_file}));
  log_line(ff::format("(I6,' benchmarks found in file ',A)", {M, run.tdo_file}));

  const std::size_t m = static_cast<std::size_t>(M);
  Class_Component& c3 = run.of_class(3);   // the ellipses of the .tdo file
  // All seven arrays and the site names get the same length, so one index means the same benchmark
  // in each of them.
  for (std::vector<double>* v : {&run.Elon, &run.Nlat, &run.err_E, &run.err_N, &c3.vEsig, &c3.vNsig, &c3.corre}) {
    v->assign(m, 0.0);
  }
  run.sitename.assign(m, std::string());
  rt::TextFile f;
  if (!f.open(run.tdo_file)) rt::runtime_error("Cannot open " + run.tdo_file + " again for reading.");
  const std::optional<rt::RecordLayout> layout = read_frame(f);
  double unused[2] = {};
  std::string text;
  for (std::size_t i = 0; i < m; ++i) {
    // The list follows the column order of the record: the misfits err_E and err_N come last,
    // after the site name, and two reals and a 9-character text are read only to pass over them.
    const rt::RecordStatus st = rt::read_record(
        f, *layout,
        {run.Elon[i], run.Nlat[i], unused[0], unused[1], c3.vEsig[i], c3.vNsig[i], c3.corre[i], {text, 9},
         {run.sitename[i], 80}, run.err_E[i], run.err_N[i]});
    // One value that is not finite or is too large stops the run; the record is not skipped.
    bool usable = st == rt::RecordStatus::Ok;
    for (const std::vector<double>* v : {&run.Elon, &run.Nlat, &c3.vEsig, &c3.vNsig, &c3.corre, &run.err_E,
                                         &run.err_N}) {
      usable = usable && usable_datum((*v)[i]);
    }
    if (!usable) {
      both(ff::format("(' ERROR reading (Elon, Nlat), sitename, (err_E, err_N) of benchmark #',I6)",
                      {static_cast<long>(i + 1)}));
      error_stop();
    }
    // Blanks at both ends go, so "  P123  " becomes "P123", and an all-blank name becomes empty.
    // Read_GPS_File does no such trimming of its site names.
    std::string& s = run.sitename[i];
    const std::size_t first = s.find_first_not_of(' ');
    s = first == std::string::npos ? std::string() : std::string(rt::trim_right(s.substr(first)));
  }
  f.close();
}

}  // namespace triage
