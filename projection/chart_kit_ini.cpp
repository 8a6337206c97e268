#include "projection/chart_kit_ini.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <variant>

#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/runtime.hpp"

namespace {

constexpr std::size_t name_width = 80;  // lines 13 and 14
constexpr double largest_value = 1e300;

// How the value of a line is written: I12, F12.5, F12.9, 1PE12.5 or L12.
enum class Field { I12, F12_5, F12_9, E12_5, L12, Name };

struct Line {
  const char* key;
  Field field;
  std::variant<std::int32_t ck_Settings::*, mp_Projection ck_Settings::*, double ck_Settings::*,
               bool ck_Settings::*, std::string ck_Settings::*>
      member;
};

// The file, line by line.
constexpr std::size_t line_count = 31;
const Line lines[line_count] = {
    {"unit_choice", Field::I12, &ck_Settings::unit_choice},
    {"paper_width_points", Field::F12_5, &ck_Settings::paper_width_points},
    {"paper_height_points", Field::F12_5, &ck_Settings::paper_height_points},
    {"black", Field::L12, &ck_Settings::black},
    {"top_margin_points", Field::F12_5, &ck_Settings::top_margin_points},
    {"left_margin_points", Field::F12_5, &ck_Settings::left_margin_points},
    {"right_margin_points", Field::F12_5, &ck_Settings::right_margin_points},
    {"bottom_margin_points", Field::F12_5, &ck_Settings::bottom_margin_points},
    {"plan_toptitles", Field::L12, &ck_Settings::plan_toptitles},
    {"plan_rightlegend", Field::L12, &ck_Settings::plan_rightlegend},
    {"plan_bottomlegend", Field::L12, &ck_Settings::plan_bottomlegend},
    {"using_color", Field::L12, &ck_Settings::using_color},
    {"", Field::Name, &ck_Settings::model_ai_file},
    {"", Field::Name, &ck_Settings::new_ai_file},
    {"scale_denominator", Field::E12_5, &ck_Settings::scale_denominator},
    {"default_xy", Field::L12, &ck_Settings::default_xy},
    {"xy_choice", Field::I12, &ck_Settings::xy_choice},
    {"x_center_meters", Field::E12_5, &ck_Settings::x_center_meters},
    {"y_center_meters", Field::E12_5, &ck_Settings::y_center_meters},
    {"xy_wrt_page_radians", Field::F12_5, &ck_Settings::xy_wrt_page_radians},
    {"projection_choice", Field::I12, &ck_Settings::projection_choice},
    {"radius_meters", Field::E12_5, &ck_Settings::radius_meters},
    {"lon", Field::F12_5, &ck_Settings::lon},
    {"lat", Field::F12_5, &ck_Settings::lat},
    {"belt_azimuth_radians", Field::F12_9, &ck_Settings::belt_azimuth_radians},
    {"cone_lon", Field::F12_5, &ck_Settings::cone_lon},
    {"cone_lat", Field::F12_5, &ck_Settings::cone_lat},
    {"standard_parallel_gap_radians", Field::F12_9, &ck_Settings::standard_parallel_gap_radians},
    {"x_projpoint_meters", Field::E12_5, &ck_Settings::x_projpoint_meters},
    {"y_projpoint_meters", Field::E12_5, &ck_Settings::y_projpoint_meters},
    {"y_azimuth_radians", Field::F12_5, &ck_Settings::y_azimuth_radians},
};

// The first free-format value of a line as a logical: an optional point,
// then T or F in either case, with anything after it up to the next blank,
// comma or slash ("T", ".TRUE.", "false").  A null value (a comma or slash
// first) keeps b.  False when the line holds no logical.
bool read_logical(std::string_view line, bool& b) {
  const std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos) return false;
  std::string_view token = line.substr(at);
  if (token.front() == ',' || token.front() == '/') return true;
  token = token.substr(0, token.find_first_of(" \t,/"));
  if (token.front() == '.') token.remove_prefix(1);
  if (token.empty()) return false;
  switch (token.front()) {
    case 'T': case 't': b = true; return true;
    case 'F': case 'f': b = false; return true;
    default: return false;
  }
}

bool read_line(const Line& l, std::string_view text, ck_Settings& s) {
  if (l.field == Field::Name) {
    s.*std::get<std::string ck_Settings::*>(l.member) =
        std::string(rt::trim_right(rt::pad_cut(text, name_width)));
    return true;
  }
  if (auto m = std::get_if<bool ck_Settings::*>(&l.member)) return read_logical(text, s.**m);
  if (auto m = std::get_if<mp_Projection ck_Settings::*>(&l.member)) {
    // The projection's number; one that names no projection is bad data.
    std::int32_t number = mp_number_of(s.**m);
    return rt::read_free(text, {number}) == rt::FreeStatus::Ok && mp_projection_of(number, s.**m);
  }
  if (auto m = std::get_if<double ck_Settings::*>(&l.member)) {
    // Larger values would overflow the dialogue's unit conversions.
    return rt::read_free(text, {s.**m}) == rt::FreeStatus::Ok && std::fabs(s.**m) <= largest_value;
  }
  return rt::read_free(text, {s.*std::get<std::int32_t ck_Settings::*>(l.member)}) ==
         rt::FreeStatus::Ok;
}

std::string value_field(const Line& l, const ck_Settings& s) {
  switch (l.field) {
    case Field::I12:
      if (auto m = std::get_if<mp_Projection ck_Settings::*>(&l.member)) return ff::I(mp_number_of(s.**m), 12);
      return ff::I(s.*std::get<std::int32_t ck_Settings::*>(l.member), 12);
    case Field::F12_5: return ff::F(s.*std::get<double ck_Settings::*>(l.member), 12, 5);
    case Field::F12_9: return ff::F(s.*std::get<double ck_Settings::*>(l.member), 12, 9);
    case Field::E12_5: return ff::ES(s.*std::get<double ck_Settings::*>(l.member), 12, 5);
    case Field::L12: return ff::L(s.*std::get<bool ck_Settings::*>(l.member), 12);
    case Field::Name: break;
  }
  return std::string(rt::trim_right(s.*std::get<std::string ck_Settings::*>(l.member)));
}

[[noreturn]] void cannot_write(const std::string& path, int error) {
  rt::runtime_error("Cannot write the settings file " + path + ": " + std::strerror(error) + ".");
}

// Creates a new temporary file beside path, under a name that does not exist
// yet; the descriptor, or -1 with errno set.
int create_temporary(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

enum class Fetch { Ok, Missing, NotAFile, Bad };

// The first line_count lines of the file, read with a bound: a regular file
// only (opened without waiting, so a pipe cannot hang the run), no line
// longer than ck_ini_longest_line, no NUL byte.  Fewer lines come back when
// the file has fewer.
Fetch fetch_lines(const std::string& path, std::string& bytes, std::vector<std::string_view>& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? Fetch::Missing : Fetch::Bad;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Fetch::NotAFile;
  }
  // line_count lines of the longest length with CR LF fit in less than this.
  const std::size_t cap = line_count * (ck_ini_longest_line + 2) + 1;
  bytes.assign(cap, '\0');
  std::size_t got = 0;
  while (got < cap) {
    const ssize_t n = read(fd, bytes.data() + got, cap - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return Fetch::Bad;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  out.clear();
  std::string_view rest(bytes);
  while (out.size() < line_count && !rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > ck_ini_longest_line || line.find('\0') != std::string_view::npos) return Fetch::Bad;
    out.push_back(line);
  }
  return Fetch::Ok;
}

// Values that read but that the set-up cannot use: it would stop on them
// (paper, margins, projection), divide by zero (scale, radius, gap) or, with a
// planet smaller than a metre, overflow in the symbol sizes.
bool usable(const ck_Settings& s) {
  const auto latitude = [](double lat) { return lat >= -90.0 && lat <= 90.0; };
  const bool margins = s.top_margin_points >= 0.0 && s.left_margin_points >= 0.0 &&
                       s.right_margin_points >= 0.0 && s.bottom_margin_points >= 0.0 &&
                       s.paper_height_points > s.top_margin_points + s.bottom_margin_points &&
                       s.paper_width_points > s.left_margin_points + s.right_margin_points;
  return s.scale_denominator >= 1.0 && s.radius_meters >= 1.0 && s.standard_parallel_gap_radians >= 0.0 &&
         !(s.projection_choice == mp_Projection::none && s.default_xy) &&
         latitude(s.lat) && latitude(s.cone_lat) && s.paper_width_points >= 72.0 &&
         s.paper_height_points >= 72.0 && margins;
}

}  // namespace

ck_Ini_Status Read_Chart_Kit_Ini(ck_Settings& s, const std::string& path) {
  std::string bytes;
  std::vector<std::string_view> text;
  switch (fetch_lines(path, bytes, text)) {
    case Fetch::Missing: return ck_Ini_Status::Missing;
    case Fetch::NotAFile: return ck_Ini_Status::NotAFile;
    case Fetch::Bad: return ck_Ini_Status::Unreadable;
    case Fetch::Ok: break;
  }
  // Every line is tried, so that a bad line does not hide what follows.
  bool all_read = text.size() == line_count;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!read_line(lines[i], text[i], s)) all_read = false;
  }
  return all_read && usable(s) ? ck_Ini_Status::Ok : ck_Ini_Status::Unreadable;
}

std::vector<std::string> Chart_Kit_Ini_Lines(const ck_Settings& s) {
  std::vector<std::string> out;
  out.reserve(line_count);
  for (const Line& l : lines) {
    out.push_back(l.field == Field::Name ? value_field(l, s)
                                          : value_field(l, s) + " = " + l.key);
  }
  return out;
}

bool Chart_Kit_Ini_Fits(double ck_Settings::*field, double value) {
  if (!(std::fabs(value) <= largest_value)) return false;
  for (const Line& l : lines) {
    const auto m = std::get_if<double ck_Settings::*>(&l.member);
    if (m == nullptr || *m != field) continue;
    ck_Settings s;
    s.*field = value;
    return value_field(l, s).find('*') == std::string::npos;
  }
  return false;
}

int Chart_Kit_Ini_Rewritable(const std::string& path) {
  // A folder of that name cannot be replaced by the renamed file.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  std::string temp;
  // An interrupt waits until the probe is gone.
  rt::Interrupts_Held held;
  const int fd = create_temporary(path, temp);
  if (fd < 0) return errno;
  close(fd);
  unlink(temp.c_str());
  return 0;
}

void Write_Chart_Kit_Ini(const ck_Settings& s, const std::string& path) {
  std::string bytes;
  for (const std::string& l : Chart_Kit_Ini_Lines(s)) bytes += l + "\n";

  std::string temp;
  // An interrupt waits until the temporary file is renamed or removed, so
  // that none is left behind.
  rt::Interrupts_Held held;
  const int fd = create_temporary(path, temp);
  if (fd < 0) cannot_write(path, errno);
  if (!rt::write_all(fd, bytes)) {
    const int error = errno;
    close(fd);
    unlink(temp.c_str());
    cannot_write(path, error);
  }
  const int synced = fsync(fd) == 0 ? 0 : errno;
  rt::test_point("settings file synced");
  const int closed = close(fd) == 0 ? 0 : errno;
  if (synced != 0 || closed != 0) {
    unlink(temp.c_str());
    cannot_write(path, synced != 0 ? synced : closed);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    cannot_write(path, error);
  }
}
