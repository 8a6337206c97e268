// The literal constants of the projection module, in one place.  The angles
// are those of console/angles.hpp, where their variants are explained: the
// set-ups take pi/4 as 0.78539816339745, the forward projection as
// 0.785398163397448.
#pragma once

#include "console/angles.hpp"

namespace mp {

// ------------------------------------------------------------ angles --
inline constexpr double kPi = angle::kPi;
inline constexpr double kTwoPi = angle::kTwoPi;
inline constexpr double kPiOver2 = angle::kHalfPi;
inline constexpr double kPiOver4Setup = angle::kQuarterPiSetup;
inline constexpr double kPiOver4Forward = angle::kQuarterPiForward;
inline constexpr double kDegToRad = angle::kDegToRad;
inline constexpr double kRadToDeg = angle::kRadToDeg;

// ------------------------------------------------------------- zoom --
// Typographic points per metre (not 72 / 0.0254 = 2834.645669).
inline constexpr double kPointsPerMeter = 2834.645688;

// ------------------------------------------------- unit-vector geometry --
// Within x*x + y*y <= this (about 0.05 degree from a geographic pole) the
// local east is taken from the fixed vector (0, 1, 0).
inline constexpr double kPoleTolerance = 7.615e-7;
// Two circle poles closer than this (or than this to each other's antipode)
// are one pole.
inline constexpr double kSamePole = 1.4e-9;
// 1 - K^2 of two poles at or below this is a coincidence of poles: the
// general intersection would divide by a number that is rounding noise.
inline constexpr double kNearlyParallelPoles = 1e-14;
// Two points whose chord is below a micro-radian (its square below this)
// are close: the normal of the great circle through them is worked out from
// their difference.
inline constexpr double kCloseChordSquared = 1e-12;

// ---------------------------------------------------------- set-ups --
inline constexpr double kPlanetRadiusDefault = 6371000.0;
// Farthest the projection point may lie from a cone axis (79.98 degrees).
inline constexpr double kMaxConeDistance = 1.396;
// Seam walls: the wall at 0.1 degree from the seam, its limiter at 0.05 degree.
inline constexpr double kSeamWall = 0.00174532925199433;
inline constexpr double kSeamLimiter = 0.000872664625997165;
// Mercator caps: cosine of 20.02 degrees (frame latitude +-69.98 degrees).
inline constexpr double kMercatorCapMaxdot = 0.9395731759868019;
// Albers north cap at most 85 degrees.
inline constexpr double kAlbersCapLimit = 1.4835;
// Albers: how far past 90 degrees the poleward parallel may be clamped back,
// and how close to the equator a standard parallel may lie.
inline constexpr double kAlbersPoleSlack = 0.01;
inline constexpr double kAlbersEquatorGap = 0.01;
// Polyconic: tan 2.06 degrees (south wall), cos and sin of 9.99 degrees
// (sides at frame longitude +-80.01 degrees).
inline constexpr double kPolyconicSouthTilt = 0.036;
inline constexpr double kPolyconicSideCos = 0.9848380453369782;
inline constexpr double kPolyconicSideSin = 0.17347629364509734;
// Caps of the azimuthals: 90.06 degrees from P, 90.57 for the Orthographic.
inline constexpr double kAzimuthalCapMaxdot = 0.001;
inline constexpr double kOrthographicCapMaxdot = 0.01;
// Gnomonic square: sine and cosine of 20 degrees (walls 70 degrees from P).
inline constexpr double kGnomonicSin = 0.3420201433256686;
inline constexpr double kGnomonicCos = 0.9396926207859084;
// Corner choice in the rind: tolerance on the wrong side of a limiter.
inline constexpr double kCornerTolerance = 1e-5;

// ---------------------------------------------------------- forward --
inline constexpr double kHuge = 1.7976931348623157e308;
inline constexpr double kMercatorCosLimit = 1e-10;
inline constexpr double kLccApexSnap = 0.001;
inline constexpr double kPolyconicPoleSnap = 1e-4;

// ---------------------------------------------------------- inverse --
inline constexpr double kMercatorLatLimit = 1.221381;
inline constexpr double kLaeaSineClamp = 0.99;
inline constexpr double kPolyconicMaxStep = 1.0;
inline constexpr double kPolyconicConverged = 1e-5;
inline constexpr double kPolyconicAccepted = 1e-4;
inline constexpr int kPolyconicIterations = 10;

}  // namespace mp
