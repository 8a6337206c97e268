// A real as a short label: right-justified in 10, 9 or 8 characters with 4, 3
// or 2 significant digits, without the characters that carry no information
// (trailing zero decimals, a bare point, a "+" exponent sign, a leading
// exponent zero): 2.5, -0.03, 123500, 1.5E-5.
#pragma once

#include <string>

std::string DReal_To_Text10(const double& x);
std::string DReal_To_Text9(const double& x);
std::string DReal_To_Text8(const double& x);
