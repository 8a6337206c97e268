/*
 * Draws symbols for a two-dimensional strain-rate or stress tensor at a point, in the plane or on
 * the sphere. The strain routines check their arguments, find two principal rates and a third that
 * makes the sum zero, turn the symbol size into a length per unit rate, and draw one mark for each
 * pair of rates of opposite sign. The stress routines draw an isotropic mark and arrow pairs along
 * two axes, scaled by a reference. Plane versions work with Cartesian angles, sphere versions with
 * azimuths and arcs.
 */
#include "overlays/strain_symbols.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "overlays/dip_ticks.hpp"
#include "overlays/symbol_paths.hpp"
#include "projection/l3_paths.hpp"
#include "projection/sphere_paths.hpp"

namespace {

using sym::plane_path;
using sym::Pt;

constexpr double kPi = angle::kPi;
constexpr double kPiOver2 = angle::kHalfPi;
constexpr double kConjugate = 0.4331511312763395;   // half-angle of the strike-slip cross
constexpr double kTiny = 1.6408349608640456e-154;   // normalised entries below this are 0
constexpr double kTolerance = 0.009999999776482582;  // 0.01 in single precision

Pt dir(double t) { return {std::cos(t), std::sin(t)}; }


// Signs compared without multiplying, so that neither huge rates (overflow)
// nor tiny ones (a product flushed to zero) change the answer.
bool opposite(double x, double y) { return (x < 0.0 && y > 0.0) || (x > 0.0 && y < 0.0); }
bool same_sign(double x, double y) { return (x < 0.0 && y < 0.0) || (x > 0.0 && y > 0.0); }

// x is the odd rate: not zero, and of a sign the other two do not share.
bool odd(double x, double y, double z) { return x != 0.0 && !same_sign(x, y) && !same_sign(x, z); }

// The rates of a strain symbol and the lengths of its marks per unit rate.
struct Rates {
  double e1 = 0.0, e2 = 0.0, e3 = 0.0, G = 0.0;
  bool odd1 = false, odd2 = false, odd3 = false;
  double f = 0.0;   // twice the largest mark length per unit H
};

// The rates of (a, b, c); false for a zero tensor.
bool strain_rates(double a, double b, double c, Rates& r) {
  DPrincipal_Axes(a, b, c, r.e1, r.e2, r.G);
  // On false the callers return before unit_length, which may divide by f. Otherwise the three
  // rates sum to zero up to rounding, so two of them differ in sign and f is positive.
  if (r.e1 == 0.0 && r.e2 == 0.0) return false;
  r.e3 = -(a + c);
  r.odd1 = odd(r.e1, r.e2, r.e3);
  r.odd2 = odd(r.e2, r.e1, r.e3);
  r.odd3 = odd(r.e3, r.e1, r.e2);
  double largest = 0.0;
  // A mark is as long as the rate that is not odd, because the odd one is shared between two
  // marks: rates -3, 1, 2 give lengths 1 and 2, so largest is 2 and f is 4.
  if (opposite(r.e1, r.e2)) largest = std::max(largest, std::fabs(r.odd1 ? r.e2 : r.e1));
  if (opposite(r.e1, r.e3)) largest = std::max(largest, std::fabs(r.odd1 ? r.e3 : r.e1));
  if (opposite(r.e2, r.e3)) largest = std::max(largest, std::fabs(r.odd2 ? r.e3 : r.e2));
  r.f = 2.0 * largest;
  return true;
}

// Length per unit rate for a symbol of `size` (in the caller's length unit).
double unit_length(const Rates& r, double size, double ref, std::int32_t mode012) {
  // The result times f is the span of the largest mark. With f 4, ref 1 and size 10 that span is
  // 10 in mode 0, whatever the rates; 40 in mode 1, in proportion to them; and 20 in mode 2, which
  // follows their square root.
  switch (mode012) {
    case 0:
      return size / r.f;
    case 1:
      return size / std::fabs(ref);
    default:
      return std::sqrt(r.f / std::fabs(ref)) * size / r.f;
  }
}

void check_strain_arguments(std::int32_t mode012, double ref, const char* routine,
                            const char* zero_text) {
  if (mode012 < 0 || mode012 > 2) {
    Traceback_With(ff::format("(' ERROR: Illegal mode012 = ',I2,' for ',A,'.')", {mode012, std::string(routine)}));
  }
  // Mode 0 does not divide by the reference, so zero is accepted there.
  if (ref == 0.0 && mode012 > 0) {
    Traceback_With(std::string(" ERROR: ref_e3_minus_e1_SI = ") + zero_text + " in " + routine + ".");
  }
}

// The stress refusal of a zero reference, which scales every mark.
void check_reference(double reference, const char* routine) {
  if (reference == 0.0) Traceback_With(std::string(" ERROR: reference = 0. in ") + routine + ".");
}

}  // namespace

// Finds the eigenvalues e1 <= e2 of the symmetric tensor with rows (a0, b0) and (b0, c0), and G,
// the angle of the e1 axis from the first direction towards the second. The entries 1, 0, -1 give
// e1 = -1, e2 = 1 and G = pi / 2.
void DPrincipal_Axes(const double& a0, const double& b0, const double& c0, double& e1, double& e2,
                     double& G) {
  // Equal rates have no preferred axis, so G is 0. The zero tensor leaves here too, which keeps
  // the divisor m below from being 0.
  if (a0 == c0 && b0 == 0.0) {
    e1 = a0;
    e2 = c0;
    G = 0.0;
    return;
  }
  // Dividing by the largest entry keeps the squares below from overflowing; e1 and e2 are scaled
  // back at the end.
  const double m = std::max({std::fabs(a0), std::fabs(b0), std::fabs(c0)});
  auto normalised = [m](double v) {
    const double n = v / m;
    return std::fabs(n) < kTiny ? 0.0 : n;
  };
  const double a = normalised(a0);
  const double b = normalised(b0);
  const double c = normalised(c0);
  const double mid = (a + c) / 2.0;
  const double r = std::sqrt(b * b + ((a - c) / 2.0) * ((a - c) / 2.0));
  const double l1 = mid - r;
  const double l2 = mid + r;
  const double tol = kTolerance * std::max(std::fabs(l1), std::fabs(l2));
  double g = 0.0;
  // Both formulas describe the same axis. For a = -1, b = 0, c = 1 both arguments of the first
  // vanish, while the second still has l1 - c = -2 to work with. The first is dropped once its
  // arguments are within 1 percent of the eigenvalue of larger magnitude.
  if (std::fabs(b) > tol || std::fabs(a - l1) > tol) {
    g = DAtan2_or_Zero(a - l1, -b);
  } else {
    g = DAtan2_or_Zero(b, l1 - c);
  }
  G = std::atan2(std::sin(g), std::cos(g));
  e1 = l1 * m;
  e2 = l2 * m;
}

void DStrain_in_Plane(const std::int32_t& level, const double& x, const double& y,
                      const double& exx, const double& exy, const double& eyy,
                      const double& ref_e3_minus_e1_SI, const double& size,
                      const std::int32_t& mode012) {
  check_strain_arguments(mode012, ref_e3_minus_e1_SI, "DStrain_in_Plane", "0.");
  sym::require_finite("DStrain_in_Plane", {x, y, exx, exy, eyy, ref_e3_minus_e1_SI, size});
  if (level < 1 || level > 3) {
    Traceback_With(ff::format("(' ERROR: Illegal level = ',I2,' for DStrain_in_Plane.')", {level}));
  }
  Rates r;
  if (!strain_rates(exx, exy, eyy, r)) return;
  double H = unit_length(r, size, ref_e3_minus_e1_SI, mode012);
  // Level 3 is drawn in metres, so the length in points is converted.
  if (level == 3) H *= sym::plane_meters_per_point();
  const double G = r.G;
  const Pt c{x, y};
  const sym::PlanePath path{level};

  // A bar across the axis A with a filled square tooth at each end.
  auto thrust = [&](Pt A, Pt t) {
    // The callers pass t at 135 degrees from A, and u is t turned by 90 more, so the square has a
    // corner at the tip and points back along the bar. Its side of 0.2 L gives a diagonal of 0.283
    // L and a centre near 0.86 L, where the bar stops.
    const Pt u{-t.y, t.x};
    plane_path(path, {c + 0.86 * A, c - 0.86 * A}, false, true, false);
    plane_path(path, {c + A, c + A + t, c + A + t + u, c + A + u, c + A}, true, false, true);
    plane_path(path, {c - A, c - A - t, c - A - t - u, c - A - u, c - A}, true, false, true);
  };
  auto lozenge = [&](Pt a, Pt b) {
    // The corners are equally far from c, so the outline is a rectangle: at 0.1974 radians either
    // side of the axis and L = 10 it measures about 19.6 by 3.9.
    plane_path(path, {c + a, c + b, c - a, c - b, c + a}, true, true, false);
  };

  DBegin_Group();
  // Rates -3, 1, 2 draw a cross of half-length H here and a toothed bar of half-length 2 H across
  // the e1 axis below.
  if (opposite(r.e1, r.e2)) {
    const double B = H * std::fabs(r.odd1 ? r.e2 : r.e1);
    for (double t : {G + kConjugate, G - kConjugate}) {
      plane_path(path, {c + B * dir(t), c - B * dir(t)}, false, true, false);
    }
  }
  if (r.e1 < 0.0 && 0.0 < r.e3) {
    const double L = H * std::fabs(r.odd1 ? r.e3 : r.e1);
    thrust(L * dir(G + 1.5708), 0.2 * L * dir(G + 3.927));
  }
  if (r.e2 < 0.0 && 0.0 < r.e3) {
    const double L = H * std::fabs(r.odd3 ? r.e2 : r.e3);
    thrust(L * dir(G), 0.2 * L * dir(G + 2.356));
  }
  if (r.e1 > 0.0 && 0.0 > r.e3) {
    const double L = H * std::fabs(r.odd1 ? r.e3 : r.e1);
    lozenge(L * dir(G + 1.7682), L * dir(G + 1.3734));
  }
  if (r.e2 > 0.0 && 0.0 > r.e3) {
    const double L = H * std::fabs(r.odd3 ? r.e2 : r.e3);
    lozenge(L * dir(G + 0.1974), L * dir(G - 0.1974));
  }
  DEnd_Group();
}

void DStrain_on_Sphere(const Uvec& point, const double& e_ss, const double& e_se,
                       const double& e_ee, const double& ref_e3_minus_e1_SI, const double& size,
                       const std::int32_t& mode012) {
  using sym::great_path;
  check_strain_arguments(mode012, ref_e3_minus_e1_SI, "DStrain_on_Sphere", "0.D0");
  sym::require_finite("DStrain_on_Sphere", {point.x, point.y, point.z, e_ss, e_se, e_ee, ref_e3_minus_e1_SI, size});
  Rates r;
  if (!strain_rates(e_ss, e_se, e_ee, r)) return;
  const double H = unit_length(r, size * sym::radians_per_point(point), ref_e3_minus_e1_SI, mode012);
  const double G = r.G;
  auto T = [&](double az, double d) { return sym::travel(az, point, d); };

  // The plane figure given by azimuth and arc: the side corners of each tooth sit at 0.86 L,
  // 0.1614 radians off the axis, and its inner corner at 0.72 L.
  auto thrust = [&](double az0, double L) {
    great_path(false, true, false, T(az0, 0.86 * L), T(az0 - kPi, 0.86 * L));
    for (double az : {az0, az0 - kPi}) {
      const Uvec tip = T(az, L);
      great_path(true, false, true, tip, T(az - 0.1614, 0.86 * L), T(az, 0.72 * L),
                 T(az + 0.1614, 0.86 * L), tip);
    }
  };
  auto lozenge = [&](double az0, double L) {
    const Uvec first = T(az0 - 0.1974, L);
    great_path(true, true, false, first, T(az0 - kPi + 0.1974, L), T(az0 - kPi - 0.1974, L),
               T(az0 + 0.1974, L), first);
  };
  // Azimuth turns against G: the first tensor direction has azimuth pi, the second pi / 2. The e1
  // axis is thus at pi - G, and a mark across it lies a quarter turn away.
  const double az1 = kPiOver2 - G;   // marks across e1
  const double az2 = kPi - G;        // marks across e2

  DBegin_Group();
  if (opposite(r.e1, r.e2)) {
    const double B = H * std::fabs(r.odd1 ? r.e2 : r.e1);
    great_path(false, true, false, T(kPi + kConjugate - G, B), T(kConjugate - G, B));
    great_path(false, true, false, T(kPi - kConjugate - G, B), T(-G - kConjugate, B));
  }
  if (r.e1 < 0.0 && 0.0 < r.e3) thrust(az1, H * std::fabs(r.odd1 ? r.e3 : r.e1));
  if (r.e2 < 0.0 && 0.0 < r.e3) thrust(az2, H * std::fabs(r.odd3 ? r.e2 : r.e3));
  if (r.e1 > 0.0 && 0.0 > r.e3) lozenge(az1, H * std::fabs(r.odd1 ? r.e3 : r.e1));
  if (r.e2 > 0.0 && 0.0 > r.e3) lozenge(az2, H * std::fabs(r.odd3 ? r.e2 : r.e3));
  DEnd_Group();
}

void DStress_in_Plane(const std::int32_t& level, const double& x, const double& y,
                      const double& sxx, const double& sxy, const double& syy,
                      const double& isotropic, const double& reference, const double& size) {
  if (level < 1 || level > 3) {
    Traceback_With(ff::format("(' ERROR: Illegal level = ',I2,' for DStress_in_Plane.')", {level}));
  }
  sym::require_finite("DStress_in_Plane", {x, y, sxx, sxy, syy, isotropic, reference, size});
  check_reference(reference, "DStress_in_Plane");
  const double unit = level == 3 ? sym::plane_meters_per_point() : 1.0;
  // A stress equal to the reference spans the full size: size 20 and reference 100 give 0.1 point
  // per unit, so a stress of 50 reaches 5 points to each side.
  const double half = 0.5 * size * unit / std::fabs(reference);   // length per unit stress
  DBegin_Group();
  const double r = half * std::fabs(isotropic);
  // Negative is a circle, positive an upright triangle with its corners at the same radius; zero
  // draws neither.
  if (isotropic < 0.0) {
    if (level == 3) {
      DCircle_on_L3(x, y, r, true, false);
    } else {
      DCircle_on_L12(level, x, y, r, true, false);
    }
  } else if (isotropic > 0.0) {
    plane_path(sym::PlanePath{level},
               {{x, y + r}, {x - 0.866 * r, y - 0.5 * r}, {x + 0.866 * r, y - 0.5 * r}, {x, y + r}},
               true, true, false);
  }
  double s1 = 0.0, s2 = 0.0, G = 0.0;
  DPrincipal_Axes(sxx, sxy, syy, s1, s2, G);
  auto axis = [&](double s, Pt d) {
    if (s == 0.0) return;
    const Pt e = half * std::fabs(s) * d;
    const Pt c{x, y};
    // Arrows run inwards for a negative stress and outwards for a positive one. Both ends are
    // drawn, so the sign of d does not matter.
    for (Pt end : {c + e, c - e}) {
      if (s < 0.0) {
        DVector_in_Plane(level, end.x, end.y, x, y);
      } else {
        DVector_in_Plane(level, x, y, end.x, end.y);
      }
    }
  };
  axis(s1, {std::cos(G), std::sin(G)});
  axis(s2, {std::sin(G), -std::cos(G)});
  DEnd_Group();
}

void DStress_on_Sphere(const Uvec& point, const double& azimuth, const double& s1,
                       const double& s2, const double& isotropic, const double& reference,
                       const double& size) {
  check_reference(reference, "DStress_on_Sphere");
  sym::require_finite("DStress_on_Sphere", {point.x, point.y, point.z, azimuth, s1, s2, isotropic, reference, size});
  const double k = sym::radians_per_point(point);
  auto T = [&](double az, double d) { return sym::travel(az, point, d); };
  DBegin_Group();
  const double q = std::fabs(isotropic) / std::fabs(reference);
  const double rho = 0.5 * size * k * q;
  double D = rho;
  // This is the radius in points: size 20, reference 100 and isotropic 5 give 0.5, too small to be
  // drawn. Its arc still counts in D.
  if (0.5 * size * q > 1.0) {
    const Uvec start = T(0.0, rho);
    if (isotropic < 0.0) {
      DNew_L45_Path(5, start);
      DSmall_To_L45(point, start);
      DEnd_L45_Path(true, true, false);
    } else if (isotropic > 0.0) {
      sym::great_path(true, true, false, start, T(4.18879, rho), T(2.0944, rho), start);
    }
  }
  auto axis = [&](double az, double s) {
    const double h = 0.5 * size * k * std::fabs(s) / std::fabs(reference);
    D = std::max(D, h);
    if (s == 0.0) return;
    for (const Uvec& end : {T(az, h), T(az, -h)}) {
      if (s < 0.0) {
        DVector_on_Sphere(end, point, 1);
      } else {
        DVector_on_Sphere(point, end, 1);
      }
    }
  };
  axis(azimuth, s1);
  axis(azimuth + kPiOver2, s2);
  // Tested last because D holds the largest half-size only after both axes have been through; one
  // radian is about 57 degrees of arc.
  if (D > 1.0) {
    Traceback_With(ff::format("(' ERROR: DStress_on_Sphere symbol size is ',1PE10.2,' radians.')", {D}));
  }
  DEnd_Group();
}
