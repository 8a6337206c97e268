/*
 * Evaluates single spherical triangles: where a point lies in one, its flat area, the vector nodal
 * functions with their derivatives, and the size and slope of a velocity interpolated from the
 * nodes. Node geometry is kept in caches keyed by element number, so a repeated number reuses the
 * stored values even if other node vectors are passed; a number below 1 forces a recomputation.
 * DVelocity_Size_in_3Node_Sphere builds on the nodal functions and then on their derivatives, each
 * of which has a cache of its own.
 */
#include "femaps/sphere_element.hpp"

#include <cmath>
#include <string>

#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"

namespace {

[[noreturn]] void refuse_area() {
  rt::write_record(" ERROR: Spherical triangle has non-positive area.");
  Traceback();
}

[[noreturn]] void refuse_clockwise(const Uvec& u1, const Uvec& u2, const Uvec& u3) {
  rt::write_record(" ERROR: 3 nodes sent to DSet_Sphere_2_Plane not in counterclockwise order.");
  const Uvec* node[3] = {&u1, &u2, &u3};
  for (int k = 0; k < 3; ++k) {
    double lon, lat;
    DUvec_to_LonLat(*node[k], lon, lat);
    rt::write_record(" " + std::to_string(k + 1) + ": " + ff::F(lon, 10, 4) + "E, " +
                     ff::F(lat, 9, 4) + "N");
  }
  Traceback();
}

// Numbers below 1 never count as cached, even when the cache holds the same number, so callers can
// use them for triangles that have no lasting identity.
bool needs_refill(std::int32_t cached, std::int32_t element) {
  return element != cached || element < 1;
}

void fill_nodal(ck_Nodal_Cache& cache, std::int32_t element, const Uvec& u1, const Uvec& u2,
                const Uvec& u3) {
  if (!needs_refill(cache.element, element)) return;
  const Uvec* node[3] = {&u1, &u2, &u3};
  for (std::size_t i = 0; i < 3; ++i) {
    DMake_Uvec(*node[i], cache.N[i]);
    DLocal_Theta(cache.N[i], cache.T[i]);
    DLocal_Phi(cache.N[i], cache.P[i]);
  }
  // The number is stored once all three nodes are filled, so it always describes complete
  // contents.
  cache.element = element;
}

// N_j x N_k and N_i . (N_j x N_k) for node i, with j and k the next two
// nodes cyclically.  u = sum of w_i N_i with w_i = u . (N_j x N_k) / that
// triple product; nodes on one great circle have none.
struct Dual {
  Uvec cross_jk;
  double triple;
};
Dual dual_of(const ck_Nodal_Cache& cache, std::size_t i) {
  const Uvec& nj = cache.N[(i + 1) % 3];
  const Uvec& nk = cache.N[(i + 2) % 3];
  Dual dual{cross(nj, nk), 0.0};
  dual.triple = dot(cache.N[i], dual.cross_jk);
  // Only an exact zero is refused. Clockwise nodes make both the triple product and u . (N_j x
  // N_k) change sign, so the weights come out the same.
  if (dual.triple == 0.0) refuse_area();
  return dual;
}

// The local frame at p: u = unit(p), south Es and east Ee.
struct Frame {
  Uvec u, Es, Ee;
};
Frame frame_at(const Uvec& p) {
  Frame f;
  DMake_Uvec(p, f.u);
  DLocal_Theta(f.u, f.Es);
  DLocal_Phi(f.u, f.Ee);
  return f;
}

// The node direction B (1 south, 2 east) and the component E at the point.
const Uvec& node_direction(const ck_Nodal_Cache& cache, std::size_t i, int d) {
  return d == 1 ? cache.T[i] : cache.P[i];
}

}  // namespace

void DSphere_Triangle_s123(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                           const Uvec& u3, const Uvec& p, char& code, double& s1, double& s2,
                           double& s3) {
  ck_S123_Cache& cache = ck_s123_cache();
  if (needs_refill(cache.element, element)) {
    Uvec nu;
    // Unit normal of the plane of the nodes. Its product with any node is the plane's distance
    // from the centre of the sphere, and a negative value means that the normal points inward,
    // which happens for clockwise nodes.
    DMake_Uvec(cross(u3 - u2, u1 - u3), nu);
    double d = dot(nu, u1);
    if (d < 0.0) refuse_clockwise(u1, u2, u3);
    Uvec c = cross(u2 - u1, u3 - u2);
    // The negated comparison also refuses NaN. The cache is written only after both checks, so a
    // refused triangle is never stored.
    if (!(dot(u1 + u2 + u3, c) > 0.0)) refuse_area();
    cache.nu = nu;
    cache.d = d;
    cache.two_area = DVec_Length(c);
    cache.element = element;
  }
  const Uvec& nu = cache.nu;
  double dp = dot(p, nu);
  if (dp <= 0.0) {
    // On the far side of the sphere.
    s1 = -444.0;
    s2 = -555.0;
  } else {
    // Central projection of p onto the plane of the nodes.  The signed areas
    // are taken with the node vectors of this call.
    Uvec q = (cache.d / dp) * p;
    Uvec w1 = cross(u3 - u2, q - u2);
    // The length gives the size and the product with nu the side: positive when q is on the inner
    // side. A point exactly on the side gives minus zero, which compares equal to 0 and so counts
    // as an edge, not as outside.
    s1 = dot(w1, nu) > 0.0 ? DVec_Length(w1) / cache.two_area : -DVec_Length(w1) / cache.two_area;
    Uvec w2 = cross(u1 - u3, q - u3);
    s2 = dot(w2, nu) > 0.0 ? DVec_Length(w2) / cache.two_area : -DVec_Length(w2) / cache.two_area;
  }
  s3 = 1.0 - s1 - s2;
  auto outside = [](double s) { return s < 0.0 || s > 1.0; };
  auto on_edge = [](double s) { return s == 0.0 || s == 1.0; };
  // Outside is tested first because a point on the extension of a side has one coordinate equal to
  // 0 and another out of range. The edge test is exact, so a corner such as (1, 0, 0) is 'B'.
  if (outside(s1) || outside(s2) || outside(s3))
    code = 'O';
  else if (on_edge(s1) || on_edge(s2) || on_edge(s3))
    code = 'B';
  else
    code = 'I';
}

double DSphere_Triangle_Area(const Uvec& a, const Uvec& b, const Uvec& c) {
  Uvec cr = cross(b - a, c - b);
  // The product is positive only when the normal points away from the centre of the sphere, so
  // clockwise nodes are refused here as well as flat triangles.
  if (!(dot(a + b + c, cr) > 0.0)) refuse_area();
  return 0.5 * DVec_Length(cr);
}

void DNodal_Functions_3Node_Sphere(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                                   const Uvec& u3, const Uvec& p, ck_Nodal_Functions& nf) {
  ck_Nodal_Cache& cache = ck_nodal_cache();
  fill_nodal(cache, element, u1, u2, u3);
  Frame f = frame_at(p);
  for (std::size_t i = 0; i < 3; ++i) {
    Dual dual = dual_of(cache, i);
    // The weights reproduce the unit vector and need not sum to 1. With nodes on the x, y and z
    // axes, the point halfway between the first two has weights 0.7071, 0.7071 and 0.
    double w = dot(f.u, dual.cross_jk) / dual.triple;
    const int node = static_cast<int>(i) + 1;
    for (int d = 1; d <= 2; ++d) {
      const Uvec& B = node_direction(cache, i, d);
      // A unit vector B at the node is carried to p unchanged in space, scaled by the weight, and
      // then split into south and east parts there. This accounts for the turning of the local
      // directions from node to point.
      nf[nf_index(node, d, 1)] = w * dot(B, f.Es);
      nf[nf_index(node, d, 2)] = w * dot(B, f.Ee);
    }
  }
}

void DNodal_Derivatives_3Node_Sphere(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                                     const Uvec& u3, const Uvec& p, ck_Nodal_Derivatives& dnf) {
  ck_Nodal_Cache& cache = ck_nodal_derivative_cache();
  fill_nodal(cache, element, u1, u2, u3);
  Frame f = frame_at(p);
  const Uvec& u = f.u;
  double phi = std::atan2(u.y, u.x);
  double sn = std::sqrt(u.x * u.x + u.y * u.y);  // sine of colatitude
  double z = u.z;                                // cosine of colatitude

  // Derivatives of the point and of its frame, x = 1 colatitude, x = 2 longitude.
  const Uvec du[2] = {f.Es, sn * f.Ee};
  const Uvec dEs[2] = {-u, z * f.Ee};
  const Uvec dEe[2] = {Uvec{0.0, 0.0, 0.0}, Uvec{-std::cos(phi), -std::sin(phi), 0.0}};

  for (std::size_t i = 0; i < 3; ++i) {
    Dual dual = dual_of(cache, i);
    // This vector is fixed for the whole element, so w = u . g is linear in u and its derivative
    // needs only that of u.
    const Uvec g{dual.cross_jk.x / dual.triple, dual.cross_jk.y / dual.triple,
                 dual.cross_jk.z / dual.triple};
    double w = dot(u, g);
    const int node = static_cast<int>(i) + 1;
    for (int d = 1; d <= 2; ++d) {
      const Uvec& B = node_direction(cache, i, d);
      for (int x = 1; x <= 2; ++x) {
        double dw = dot(du[x - 1], g);
        // Product rule: the first term is the change of the weight, the second the turning of the
        // local direction while B stays fixed in space.
        dnf[dnf_index(node, d, 1, x)] = dw * dot(B, f.Es) + w * dot(B, dEs[x - 1]);
        dnf[dnf_index(node, d, 2, x)] = dw * dot(B, f.Ee) + w * dot(B, dEe[x - 1]);
      }
    }
  }
}

void DVelocity_Size_in_3Node_Sphere(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                                    const Uvec& u3, const double& south1, const double& east1,
                                    const double& south2, const double& east2, const double& south3,
                                    const double& east3, const Uvec& p, double& speed,
                                    double& speed_south, double& speed_east) {
  const double south[3] = {south1, south2, south3};
  const double east[3] = {east1, east2, east3};

  ck_Nodal_Functions nf;
  DNodal_Functions_3Node_Sphere(element, u1, u2, u3, p, nf);
  double vs = 0.0, ve = 0.0;
  for (int i = 1; i <= 3; ++i) {
    vs += nf[nf_index(i, 1, 1)] * south[i - 1] + nf[nf_index(i, 2, 1)] * east[i - 1];
    ve += nf[nf_index(i, 1, 2)] * south[i - 1] + nf[nf_index(i, 2, 2)] * east[i - 1];
  }
  // At a node its own velocity, exactly.
  if (p == u1) {
    vs = south1;
    ve = east1;
  } else if (p == u2) {
    vs = south2;
    ve = east2;
  } else if (p == u3) {
    vs = south3;
    ve = east3;
  }
  double q2 = vs * vs + ve * ve;
  // The slope of the speed has no value where the speed is zero and would need a division by it,
  // so speed_south and speed_east keep what the caller had in them.
  if (q2 == 0.0) {
    speed = 0.0;
    return;
  }
  speed = std::sqrt(q2);

  ck_Nodal_Derivatives dnf;
  DNodal_Derivatives_3Node_Sphere(element, u1, u2, u3, p, dnf);
  double dvs[2] = {0.0, 0.0}, dve[2] = {0.0, 0.0};
  for (int x = 1; x <= 2; ++x)
    for (int i = 1; i <= 3; ++i) {
      dvs[x - 1] +=
          dnf[dnf_index(i, 1, 1, x)] * south[i - 1] + dnf[dnf_index(i, 2, 1, x)] * east[i - 1];
      dve[x - 1] +=
          dnf[dnf_index(i, 1, 2, x)] * south[i - 1] + dnf[dnf_index(i, 2, 2, x)] * east[i - 1];
    }
  // Chain rule on the square root of vs * vs + ve * ve.
  speed_south = (vs * dvs[0] + ve * dve[0]) / speed;
  // Dividing by the sine of colatitude turns a rate per radian of longitude into one per radian of
  // arc; at 30 degrees from the pole the sine is 0.5 and the rate doubles. Here p is used as
  // given, so it must be a unit vector.
  speed_east = (vs * dvs[1] + ve * dve[1]) / (speed * std::sqrt(p.x * p.x + p.y * p.y));
}
