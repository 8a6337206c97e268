#include "console/label_text.hpp"

#include <charconv>
#include <cmath>

#include "console/format.hpp"

namespace {

// One label width and how it is laid out.
struct LabelForm {
  int w;               // width of the text
  int s;               // significant digits
  int lb, d;           // the fixed layout Flb.d
  double big_positive; // from here up the scientific form is used
  double big_negative; // from here down the scientific form is used
};

constexpr LabelForm form10{10, 4, 20, 9, 999999999.5, -99999999.5};
constexpr LabelForm form9{9, 3, 19, 8, 999999999.5, -99999999.5};
constexpr LabelForm form8{8, 2, 17, 7, 99999999.5, -9999999.5};

std::string right_justified(const std::string& text, int w) {
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// The scientific form d.ddd without trailing zero decimals (and without a
// bare point), then "E", the exponent's sign only when it is "-", and the
// exponent's digits without a leading zero.  Exponents of three digits keep
// all of them; when the text is then too long, decimals are dropped (the
// mantissa is rounded again) until it fits.
std::string scientific(double x, const LabelForm& f) {
  for (int decimals = f.w - 7;; --decimals) {
    const std::string full = ff::ES(x, 40, decimals, 3);   // " -d.dddE-eee"
    const std::size_t first = full.find_first_not_of(' ');
    const std::size_t e_at = full.find('E');
    std::string mantissa = full.substr(first, e_at - first);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    std::string exponent = full.substr(e_at + 2);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.erase(0, 1);
    std::string text = mantissa + "E" + (full[e_at + 1] == '-' ? "-" : "") + exponent;
    if (static_cast<int>(text.size()) <= f.w || decimals == 0) return right_justified(text, f.w);
  }
}

// The fixed form: x rounded to s significant digits, half away from zero on
// its exact binary value (as every printed field is), written in the fixed
// layout, and the w characters ending at the last one that carries
// information.  Empty when the rounded value needs more than w characters.
std::string fixed(double x, const LabelForm& f) {
  // The formatter's scientific field holds the exactly rounded digits; read
  // back, they give the nearest double of the rounded decimal, which the
  // fixed layout then writes with the same digits.
  const std::string rounded = ff::ES(x, 40, f.s - 1, 3);
  const std::size_t first_digit = rounded.find_first_not_of(' ');
  double v = 0;
  std::from_chars(rounded.data() + first_digit, rounded.data() + rounded.size(), v);

  std::string t = ff::F(v, f.lb, f.d);
  const int p = f.lb - f.d;   // position of the point, counted from 1
  if (t[f.lb - 2] == '0' && t[f.lb - 1] == '1') t[f.lb - 1] = '0';
  int e = f.lb;               // position of the last character kept
  int gone = 0;
  while (gone < f.d && t[e - 1] == '0') {
    t[e - 1] = ' ';
    --e;
    ++gone;
  }
  if (gone == f.d) e = p - 1;
  if (x > 0) {
    if (t[p - 2] == ' ' && t[p - 1] == '.') t[p - 2] = '0';
  } else if (e <= p + f.w - 3 && t.compare(p - 3, 3, " -.") == 0) {
    t[p - 3] = '-';
    t[p - 2] = '0';
  }
  const int first = static_cast<int>(t.find_first_not_of(' '));
  if (e - first > f.w) return {};
  return t.substr(static_cast<std::size_t>(e - f.w), static_cast<std::size_t>(f.w));
}

std::string label(double x, const LabelForm& f) {
  if (std::isnan(x) || std::isinf(x)) return std::string(static_cast<std::size_t>(f.w), '*');
  if (x == 0) return right_justified("0", f.w);
  const bool big = x > 0 ? (x >= f.big_positive || x < 1.0e-5) : (x <= f.big_negative || x > -1.0e-4);
  if (!big) {
    std::string t = fixed(x, f);
    if (!t.empty()) return t;
  }
  return scientific(x, f);
}

}  // namespace

std::string DReal_To_Text10(const double& x) { return label(x, form10); }
std::string DReal_To_Text9(const double& x) { return label(x, form9); }
std::string DReal_To_Text8(const double& x) { return label(x, form8); }
