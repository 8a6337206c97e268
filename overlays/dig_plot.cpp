#include "overlays/dig_plot.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_style.hpp"
#include "projection/l3_paths.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"
#include "projection/xy_units.hpp"

namespace {

constexpr double kPiOver2 = angle::kHalfPi;
constexpr std::size_t kTitleWidth = 26;   // characters of a title line kept
constexpr std::size_t kTextColumns = 24;  // columns searched for T, t, F, f
constexpr std::size_t kMostTitles = 3;
constexpr std::int32_t kTitleSize = 10;
// Beyond this the map-plane arithmetic of a path (projection, zoom, page
// points) would overflow.
constexpr double kMostMapMeters = 1.0e15;

// Stops the run when a point is beyond what its level can draw: longitude
// beyond +-360 or latitude beyond +-90 degrees on level 7, or x or y (before
// the unit is applied) of more than kMostMapMeters on level 3.
void check_point(std::int32_t level, double a, double b, const rt::TextFile& file) {
  const double most = level == 7 ? 360.0 : kMostMapMeters / ck_xy_meters_per_unit();
  const double most_b = level == 7 ? 90.0 : most;
  if (std::islessequal(std::fabs(a), most) && std::islessequal(std::fabs(b), most_b)) return;
  Traceback_With(" ERROR in input .dig file " + file.path() + ", line " + std::to_string(file.line_number()) +
                 (level == 7 ? ": longitude beyond +-360 or latitude beyond +-90 degrees."
                             : ": x or y beyond 1.0E+15 m on the map plane."));
}

std::string title_of(std::string_view line) {
  std::string_view t = line.substr(0, kTitleWidth);
  const std::size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(rt::trim_right(t.substr(first)));
}

// One segment being read: its titles, and in the title modes its points'
// sums (of the coordinates on the plane, of the unit vectors on the sphere)
// and first two points.
struct Segment {
  bool open = false;   // a point has been read since the last end line
  std::vector<std::string> titles;
  long points = 0;
  double sum_a = 0.0, sum_b = 0.0;
  Uvec sum_u{0.0, 0.0, 0.0};
  double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0;

  void add(std::int32_t level, double a, double b) {
    if (points == 0) {
      a1 = a;
      b1 = b;
    } else if (points == 1) {
      a2 = a;
      b2 = b;
    }
    ++points;
    sum_a += a;
    sum_b += b;
    if (level == 7) {
      Uvec u;
      DLonLat_to_Uvec(a, b, u);
      sum_u = sum_u + u;
    }
  }
};

void draw_titles(std::int32_t level, std::int32_t title_mode, const Segment& s) {
  const std::size_t n = s.titles.size();
  if (n == 0) return;
  const double dn = static_cast<double>(n);
  if (n > 1) DBegin_Group();
  double angle = 0.0;
  if (title_mode == 2 && s.points > 1) {
    if (level == 3) {
      angle = DAtan2_or_Zero(s.b2 - s.b1, s.a2 - s.a1);
    } else {
      Uvec first, second;
      DLonLat_to_Uvec(s.a1, s.b1, first);
      DLonLat_to_Uvec(s.a2, s.b2, second);
      angle = kPiOver2 - DRelative_Compass(first, second);
    }
  }
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string& text = s.titles[i - 1];
    const double di = static_cast<double>(i);
    if (title_mode == 1) {
      const double voff = di - 0.1 - 0.5 * dn;
      if (level == 3) {
        const double count = static_cast<double>(s.points);
        DL3_Text(s.sum_a / count, s.sum_b / count, 0.0, false, kTitleSize, 0.5, voff, text);
      } else {
        // The mean direction of the points, so that a segment across the
        // 180-degree meridian is titled where it lies; points that cancel
        // out are titled at the first one.
        double lon = s.a1, lat = s.b1;
        if (!is_zero(s.sum_u)) DUvec_to_LonLat(unit(s.sum_u), lon, lat);
        DL67_Text(7, lon, lat, 0.0, false, kTitleSize, 0.5, voff, text);
      }
    } else {
      const double voff = di - 0.2 - dn;
      if (level == 3) {
        DL3_Text(s.a1, s.b1, angle, true, kTitleSize, 0.0, voff, text);
      } else {
        DL67_Text(7, s.a1, s.b1, angle, true, kTitleSize, 0.0, voff, text);
      }
    }
  }
  if (n > 1) DEnd_Group();
}

}  // namespace

void DPlot_Dig(const std::int32_t& level, std::string_view file_name, const bool& close_and_fill,
               const std::int32_t& unit, bool& done, std::optional<std::int32_t> title_mode,
               std::optional<bool> region) {
  (void)unit;   // the file is read through its own reader
  if (level != 3 && level != 7) {
    Traceback_With(ff::format("(' ERROR: Incorrect level ',I2,' in CALL DPlot_Dig.')", {level}));
  }
  const std::int32_t mode = title_mode.value_or(0);
  if (mode < 0 || mode > 2) {
    Traceback_With(ff::format("(' ERROR: Incorrect title_mode ',I2,' in CALL DPlot_Dig.')", {mode}));
  }
  rt::TextFile file;
  if (!file.open(std::string(rt::trim_right(file_name)))) {
    done = false;
    return;
  }
  Set_Join_to_Round();
  DBegin_Group();

  auto end_path = [&] {
    if (level == 3) {
      DEnd_L3_Path(close_and_fill, true, close_and_fill);
    } else if (region) {
      DEnd_L67_Path(close_and_fill, true, close_and_fill, *region);
    } else {
      DEnd_L67_Path(close_and_fill, true, close_and_fill);
    }
  };

  Segment seg;
  std::string_view line;
  for (;;) {
    const rt::TextFile::Status status = file.next(line);
    if (status == rt::TextFile::Status::End) break;
    if (status == rt::TextFile::Status::Error) {
      rt::runtime_error("read error in .dig file " + file.path() + " at line " +
                        std::to_string(file.line_number()));
    }
    if (line.substr(0, 3) == "***") {
      if (seg.open) {
        if (mode == 0) {
          end_path();
        } else {
          draw_titles(level, mode, seg);
        }
        seg = Segment{};
      }
      continue;
    }
    const bool lettered = line.substr(0, kTextColumns).find_first_of("TtFf") != std::string_view::npos;
    double a = 0.0, b = 0.0;
    const bool point = !lettered && !line.empty() && line[0] == ' ' &&
                       rt::read_free(line, {a, b}) == rt::FreeStatus::Ok;
    if (point) {
      check_point(level, a, b, file);
      if (level == 3) {
        a *= ck_xy_meters_per_unit();
        b *= ck_xy_meters_per_unit();
      }
      if (mode == 0) {
        if (!seg.open) {
          if (level == 3) {
            DNew_L3_Path(a, b);
          } else {
            DNew_L67_Path(7, a, b);
          }
        } else if (level == 3) {
          DLine_To_L3(a, b);
        } else {
          DGreat_To_L67(a, b);
        }
      } else {
        seg.add(level, a, b);
      }
      seg.open = true;
      continue;
    }
    if (seg.open) Traceback_With(" ERROR in input .dig file: *** END OF SEGMENT *** is missing.");
    if (seg.titles.size() < kMostTitles) seg.titles.push_back(title_of(line));
  }
  if (seg.open && mode == 0) end_path();
  file.close();
  DEnd_Group();
  Set_Join_to_Mitre();
  done = true;
}
