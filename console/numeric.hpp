// Small numeric helpers shared by the drawing library and the analysis.
#pragma once

#include <cstdint>
#include <string>

// The largest integer not above x; the smallest integer not below x.  A result
// outside the 32-bit range stops the run through Traceback.
std::int32_t Int_Floor(const double& x);
std::int32_t Int_Ceiling(const double& x);

// atan2(y, x), but 0 at the origin whatever the signs of the zeros.
double DAtan2_or_Zero(const double& y, const double& x);

// Eigenvalues (smaller first) and unit eigenvectors of the symmetric matrix
// [a11 a12; a12 a22].
void DEigen_2x2_Symmetric(const double& a11, const double& a12, const double& a22,
                          double& e1, double& e2,
                          double& u1x, double& u1y, double& u2x, double& u2y);

// x > 0 rounded to one significant digit.
double DRound(const double& x);

// a-z to A-Z up to the last non-blank character; other bytes unchanged.
void Upper_Case(std::string& text);
