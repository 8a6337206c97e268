#include "projection/chart_kit_ini.hpp"

#include <fcntl.h>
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
#include "console/text_file.hpp"

namespace {

constexpr std::size_t name_width = 80;  // lines 13 and 14
constexpr double largest_value = 1e300;

// How the value of a line is written: I12, F12.5, F12.9, 1PE12.5 or L12.
enum class Field { I12, F12_5, F12_9, E12_5, L12, Name };

struct Line {
  const char* key;
  Field field;
  std::variant<std::int32_t ck_Settings::*, double ck_Settings::*, bool ck_Settings::*,
               std::string ck_Settings::*>
      member;
};

// The file, line by line.
const Line lines[31] = {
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
  if (auto m = std::get_if<double ck_Settings::*>(&l.member)) {
    // Larger values would overflow the dialogue's unit conversions.
    return rt::read_free(text, {s.**m}) == rt::FreeStatus::Ok && std::fabs(s.**m) <= largest_value;
  }
  return rt::read_free(text, {s.*std::get<std::int32_t ck_Settings::*>(l.member)}) ==
         rt::FreeStatus::Ok;
}

std::string value_field(const Line& l, const ck_Settings& s) {
  switch (l.field) {
    case Field::I12: return ff::I(s.*std::get<std::int32_t ck_Settings::*>(l.member), 12);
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

}  // namespace

ck_Ini_Status Read_Chart_Kit_Ini(ck_Settings& s, const std::string& path) {
  rt::TextFile file;
  if (!file.open(path)) return ck_Ini_Status::Missing;
  // Every line is tried, so that a bad line does not hide what follows.
  bool all_read = true;
  for (const Line& l : lines) {
    std::string_view text;
    if (file.next(text) != rt::TextFile::Status::Ok || !read_line(l, text, s)) all_read = false;
  }
  file.close();
  // Values the dialogue never accepts would divide by zero in the projection,
  // or (a planet smaller than a metre) overflow in the symbol sizes.
  if (!(s.scale_denominator >= 1.0) || !(s.radius_meters >= 1.0) || !(s.standard_parallel_gap_radians >= 0.0)) {
    all_read = false;
  }
  return all_read ? ck_Ini_Status::Ok : ck_Ini_Status::Unreadable;
}

std::vector<std::string> Chart_Kit_Ini_Lines(const ck_Settings& s) {
  std::vector<std::string> out;
  out.reserve(31);
  for (const Line& l : lines) {
    out.push_back(l.field == Field::Name ? value_field(l, s)
                                          : value_field(l, s) + " = " + l.key);
  }
  return out;
}

void Write_Chart_Kit_Ini(const ck_Settings& s, const std::string& path) {
  std::string bytes;
  for (const std::string& l : Chart_Kit_Ini_Lines(s)) bytes += l + "\n";

  // A new temporary file beside the old one; its name is never one that exists.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = path + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99)) cannot_write(path, errno);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      close(fd);
      unlink(temp.c_str());
      cannot_write(path, error);
    }
    done += static_cast<std::size_t>(n);
  }
  const int synced = fsync(fd) == 0 ? 0 : errno;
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
