// The angle constants of the drawing library, in one place.
//
// They are written with 15 significant digits, not computed from M_PI, and
// not every routine uses the same digits: results depend on which one is used
// (a projection point lands about 5e-8 m off its false origin with the other
// pi/4), so the variants are named after the routines that use them.
#pragma once

namespace angle {

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kHalfPi = 1.5707963267949;
inline constexpr double kTwoPi = 6.28318530717959;
inline constexpr double kDegToRad = 0.0174532925199433;
inline constexpr double kRadToDeg = 57.2957795130823;

// ------------------------------------------------------------ variants --
// The projection set-ups and the forward projection.
inline constexpr double kQuarterPiSetup = 0.78539816339745;
inline constexpr double kQuarterPiForward = 0.785398163397448;
// Dip ticks and vector arrows.
inline constexpr double kTwoPiArrows = 6.28318530717958;
inline constexpr double kQuarterPiArrows = 0.7853981633974475;
inline constexpr double kFourPiArrows = 12.56637061435916;
// The fault-type keys: a key pointing up the page.
inline constexpr double kHalfPiKeys = 1.570796326794895;
// The window clipper's angles of boundary points: pi to double precision.
inline constexpr double kPiWindow = 3.14159265358979323846;

}  // namespace angle
