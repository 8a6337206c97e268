#include "analysis/perturbations.hpp"

#include <new>
#include <string>

#include "analysis/classes.hpp"
#include "analysis/covariance.hpp"
#include "analysis/input_readers.hpp"
#include "analysis/run_log.hpp"
#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/text_file.hpp"

namespace triage {

namespace {

const std::string equals(79, '=');

bool starts_with(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

// The next line as 132 characters; the end of the file here is an input error.
std::string next_line(rt::TextFile& f) {
  std::string line;
  if (f.next(line, 132) != rt::TextFile::Status::Ok) {
    rt::runtime_error("Unexpected end of file " + f.path() + " after line " + std::to_string(f.line_number()) +
                      ".");
  }
  return line;
}

}  // namespace

int kind_line_class(std::string_view line) {
  if (starts_with(line, "REFERENCE-FRAME")) return 1;
  for (std::string_view word : {"VOLCANO", "POST-SEISMIC", "OPENING CRACK", "EXTRA"}) {
    if (starts_with(line, word)) return 2;
  }
  return 0;
}

void Read_Perturbation_Log(Triage_Run& run) {
  both_empty();
  both(" Attempting to read Sigma_Inflater_log.txt (or re-named equivalent)...");
  Prompt_Character("What is the name of your Sigma_Inflater log-file?", "Sigma_Inflater_log.txt",
                   run.inflater_log_file);
  const std::string name(rt::trim_right(run.inflater_log_file));
  rt::TextFile f;
  if (!f.open(name)) {
    both(" ERROR: " + name + " not found (in current folder).");
    error_stop();
  }

  // Pass 1: the blocks between rule lines alternate shown and hidden, from
  // the start of the file up to and including the first rule line shown.
  both_empty();
  both(" Below are the headers and footers from this file:");
  both(" " + equals);
  std::int32_t P = 0;
  bool echo = true;
  std::string line;
  while (f.next(line, 132) == rt::TextFile::Status::Ok) {
    if (echo) both(" " + std::string(rt::trim_right(line)));
    if (starts_with(line, "=====")) echo = !echo;
    const int cls = kind_line_class(line);
    if (cls != 0) ++P;
    if (cls == 1) run.any_frame_pert = true;
    if (cls == 2) run.any_local_pert = true;
  }
  f.close();
  both(" " + equals);
  both(" " + ff::format("(I6,' velocity-perturbations vectors are listed in this file.')", {P}));
  run.n_perturb = P;
  if (P == 0) {
    both(" ERROR: NO velocity-perturbation vectors were found.");
    both(" If this IS the right log-file, then you cannot use Resid_Triage.");
    Pause_Until_Enter();
  }
  // Before any array is sized to the count.
  Refuse_More_Perturbations_Than_Modes(static_cast<std::size_t>(P), run.n());

  bool confirmed = true;
  Prompt_Logical("Can you confirm that this is the RIGHT log file?", true, confirmed);
  log_line("Can you confirm that this is the RIGHT log file?");
  log_line(confirmed ? " T" : " F");
  if (!confirmed) {
    both(" Please put the CORRECT Sigma_Inflater_log.txt in the current folder, & restart.");
    error_stop();
  }

  const std::size_t n = run.n();
  const std::size_t np = static_cast<std::size_t>(P);
  try {
    run.pert_class.assign(np, 0);
    run.pert_kind.assign(np, std::string(15, ' '));
    run.pert_text1.assign(np, std::string(132, ' '));
    run.pert_text2.assign(np, std::string(132, ' '));
    run.pert_vectors.assign(n * np, 0.0);
  } catch (const std::bad_alloc&) {
    rt::out_of_memory("the " + std::to_string(P) + " velocity-perturbation vectors");
  }
  if (P == 0) return;   // nothing to place; the classification step stops the run

  // Pass 2, by position: four header lines, then per perturbation its kind
  // line, two description lines, one more line and the vector lines up to
  // the "-----" rule.
  if (!f.open(name)) rt::runtime_error("Cannot open " + name + " again for reading.");
  for (int k = 0; k < 4; ++k) next_line(f);
  double lon = 0, lat = 0, vE = 0, vN = 0;
  for (std::size_t p = 0; p < np; ++p) {
    run.pert_kind[p] = next_line(f).substr(0, 15);
    run.pert_class[p] = run.pert_kind[p] == "REFERENCE-FRAME" ? 1 : 2;
    run.pert_text1[p] = next_line(f);
    run.pert_text2[p] = next_line(f);
    next_line(f);
    for (;;) {
      const std::string vline = next_line(f);
      if (starts_with(vline, "-----")) break;
      if (rt::read_free(vline, {lon, lat, vE, vN}) != rt::FreeStatus::Ok || !usable_datum(lon) ||
          !usable_datum(lat) || !usable_datum(vE) || !usable_datum(vN)) {
        rt::runtime_error("Cannot read longitude, latitude, east and north velocity from line " +
                          std::to_string(f.line_number()) + " of " + name + ".");
      }
      const std::int32_t k = nearest_GPS(lon, lat, run.GPS_Elon, run.GPS_Nlat, nullptr);
      if (k == 0) continue;
      const std::int32_t i = run.GPS_to_bench[static_cast<std::size_t>(k - 1)];
      if (i < 1) continue;   // a benchmark the run left out
      run.pert_vectors[p * n + 2 * static_cast<std::size_t>(i - 1)] = vE;
      run.pert_vectors[p * n + 2 * static_cast<std::size_t>(i - 1) + 1] = vN;
    }
  }
  f.close();
}

}  // namespace triage
