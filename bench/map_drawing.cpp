// Map drawing speed: a dense random coastline-like set of level-7 lines
// (about 10^6 points) and a 1-degree graticule, on a few projections, each
// drawn onto a page of its own in a scratch folder.  Prints the times; the
// pages are removed afterwards, unless a folder is named for them (to compare
// the pages of two builds byte for byte).
//
//   map_drawing [rounds] [model.ai] [folder]    (defaults: 1, templates/AI7Frame.ai)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef RT_HAVE_PROJ
#include <proj.h>
#endif

#include "console/angles.hpp"
#include "console/runtime.hpp"
#include "illustrator/ai_page.hpp"
#include "overlays/graticule.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"

namespace {

constexpr double kRadius = 6371000.0;
constexpr double kDeg = angle::kDegToRad;
constexpr int kCoasts = 200;
constexpr int kCoastPoints = 5000;

using LonLat = std::pair<double, double>;

Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

// Closed wiggly outlines about random centres: a radius of 2 to 20 degrees
// varied by a few harmonics and a little noise, so that neighbouring points
// lie about 0.01 degree apart.
std::vector<std::vector<LonLat>> coastlines(std::uint64_t seed) {
  std::mt19937_64 g(seed);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  std::vector<std::vector<LonLat>> coasts(kCoasts);
  for (std::vector<LonLat>& coast : coasts) {
    const Uvec centre = ll(uni(-180, 180), std::asin(uni(-0.94, 0.94)) / kDeg);
    const double radius = uni(2, 20) * kDeg;
    double amp[4], phase[4];
    for (int h = 0; h < 4; ++h) {
      amp[h] = uni(0, 0.15 / (h + 1));
      phase[h] = uni(0, angle::kTwoPi);
    }
    for (int k = 0; k < kCoastPoints; ++k) {
      const double a = angle::kTwoPi * k / kCoastPoints;
      double r = 1.0 + uni(-0.002, 0.002);
      for (int h = 0; h < 4; ++h) r += amp[h] * std::sin((2 * h + 3) * a + phase[h]);
      Uvec pole, p;
      DTravel_Uvec(a, centre, radius * r, pole, p);
      double lon = 0, lat = 0;
      DUvec_to_LonLat(unit(p), lon, lat);
      coast.emplace_back(lon, lat);
    }
  }
  return coasts;
}

struct Projection {
  const char* name;
  std::function<void()> set_up;
  const char* proj;   // the same projection in PROJ's terms
};

#ifdef RT_HAVE_PROJ
// PROJ's own speed on the same points, as a user of its C API would take
// it: longitude and latitude in degrees on the same sphere to map metres,
// one proj_trans_generic call for all the coastline points (nothing drawn,
// nothing clipped); the best of the rounds, in points per second, or 0 when
// PROJ refuses the definitions.
double proj_points_per_second(const char* definition, const std::vector<std::vector<LonLat>>& coasts,
                              int rounds) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "+proj=longlat +R=6371000 +type=crs",
                                   (std::string(definition) + " +type=crs").c_str(), nullptr);
  PJ* pj = raw == nullptr ? nullptr : proj_normalize_for_visualization(ctx, raw);
  if (pj == nullptr) {
    if (raw != nullptr) proj_destroy(raw);
    proj_context_destroy(ctx);
    return 0.0;
  }
  std::size_t n = 0;
  for (const auto& coast : coasts) n += coast.size();
  std::vector<double> x(n), y(n);
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    std::size_t i = 0;
    for (const auto& coast : coasts) {
      for (const LonLat& p : coast) {
        x[i] = p.first;
        y[i] = p.second;
        ++i;
      }
    }
    const auto t0 = std::chrono::steady_clock::now();
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), n, y.data(), sizeof(double), n, nullptr, 0, 0,
                       nullptr, 0, 0);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  proj_destroy(pj);
  proj_destroy(raw);
  proj_context_destroy(ctx);
  return static_cast<double>(n) / best;
}
#endif

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  rt::set_fp_mode();
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::string model = argc > 2 ? argv[2] : std::string(RT_SOURCE_DIR) + "/templates/AI7Frame.ai";
  const bool keep = argc > 3;
  const std::filesystem::path scratch =
      keep ? std::filesystem::path(argv[3])
           : std::filesystem::temp_directory_path() / ("map_drawing." + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  // The page writer's console records are kept, and shown only when the drawing stops.
  std::istringstream console_in;
  std::ostringstream console_out;
  rt::redirect_console(console_in, console_out, console_out);

  const std::vector<std::vector<LonLat>> coasts = coastlines(20261227);
  const Uvec north = ll(0, 90);
  const std::vector<Projection> projections = {
      {"Mercator", [] { DSet_Mercator(kRadius, ll(10, 0), angle::kHalfPi); DSet_Zoom(1.5e8); },
       "+proj=merc +lon_0=10 +R=6371000"},
      {"Lambert conformal conic", [&] { DSet_Lambert_Conformal_Conic(kRadius, ll(10, 45), north, 10 * kDeg); DSet_Zoom(1.5e8); },
       "+proj=lcc +lat_0=45 +lat_1=40 +lat_2=50 +lon_0=10 +R=6371000"},
      {"Stereographic", [] { DSet_Stereographic(kRadius, ll(-20, 50)); DSet_Zoom(1.2e8); },
       "+proj=stere +lat_0=50 +lon_0=-20 +R=6371000"},
      {"Orthographic", [] { DSet_Orthographic(kRadius, ll(100, -30)); DSet_Zoom(8e7); },
       "+proj=ortho +lat_0=-30 +lon_0=100 +R=6371000"},
  };

  std::printf("%d coastlines of %d points (%d points), and a 1-degree graticule; best of %d\n", kCoasts,
              kCoastPoints, kCoasts * kCoastPoints, rounds);
  std::printf("%-26s %12s %14s %12s %16s %8s\n", "projection", "coasts (s)", "points per s", "graticule (s)",
              "PROJ points/s", "ratio");
  int page = 0;
  try {
    for (const Projection& p : projections) {
      double best_coasts = 1e300, best_graticule = 1e300;
      for (int round = 0; round < rounds; ++round) {
        const std::string file = (scratch / ("page" + std::to_string(++page) + ".ai")).string();
        Select_Paper(792.0, 612.0);
        Black_Background(false);
        DDefine_Margins(16.0, 14.0, 11.0, 14.0);
        bool model_ok = false, new_ok = false;
        DBegin_Page(model, model_ok, file, new_ok, false, true, false, false);
        if (!model_ok || !new_ok) {
          std::fprintf(stderr, "cannot open the page %s on the model %s\n", file.c_str(), model.c_str());
          return 1;
        }
        p.set_up();
        auto t0 = std::chrono::steady_clock::now();
        for (const std::vector<LonLat>& coast : coasts) {
          DNew_L67_Path(7, coast[0].first, coast[0].second);
          for (std::size_t k = 1; k < coast.size(); ++k) DGreat_To_L67(coast[k].first, coast[k].second);
          DGreat_To_L67(coast[0].first, coast[0].second);
          DEnd_L67_Path(true, true, false);
        }
        best_coasts = std::min(best_coasts, seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        DGraticule(60);
        best_graticule = std::min(best_graticule, seconds_since(t0));
        DEnd_Page();
      }
      const double ours = kCoasts * kCoastPoints / best_coasts;
#ifdef RT_HAVE_PROJ
      const double theirs = proj_points_per_second(p.proj, coasts, rounds);
#else
      const double theirs = 0.0;   // built without PROJ (bench/setup.sh installs it)
#endif
      std::printf("%-26s %12.3f %14.0f %12.3f %16.0f %8.2f\n", p.name, best_coasts, ours, best_graticule, theirs,
                  theirs > 0.0 ? theirs / ours : 0.0);
    }
  } catch (const rt::RunStop&) {
    std::fprintf(stderr, "the drawing stopped:%s\n", console_out.str().c_str());
    if (!keep) std::filesystem::remove_all(scratch);
    return 1;
  }
  if (!keep) std::filesystem::remove_all(scratch);
  return 0;
}
