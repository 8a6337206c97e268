/*
 * Writes point texts and RGB rasters as objects in the new .ai file, line by line through
 * ai_line(). The level calls hand their text to Write_L1_Text(), which trims and escapes it, turns
 * justification and offset into an anchor and an alignment code, and writes the fill line and the
 * object. That fill comes from the shared style record, so texts and filled paths use one written
 * copy. Texts and rasters alike have their numbers formatted and checked before their first line
 * goes out, since stopping halfway would leave a broken object in the file.
 */
#include "illustrator/ai_text.hpp"

#include <cmath>
#include <string>

#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_write.hpp"

namespace {

// Counted in bytes, for the trimmed text and again with the escapes in it.
constexpr std::size_t kText_Limit = 200;
// The thresholds of the alignment shift and the vertical offset (single 0.01).
constexpr double kSmall = static_cast<double>(0.01f);

// The format helpers fill a field with asterisks when the value does not fit.
bool overflows(const std::string& field) { return field.find('*') != std::string::npos; }

void require_page(const char* routine) {
  if (!ai_page().ai_page_open) {
    Traceback_With(std::string(" ERROR: Cannot ") + routine + " before DBegin_Page.");
  }
}

// A coordinate that is not a number fails the comparisons and so counts as outside.
bool in_window(double x, double y) {
  const ai_Page& p = ai_page();
  return p.ai_window_left <= x && x <= p.ai_window_right && p.ai_window_bottom <= y &&
         y <= p.ai_window_top;
}

// The text as a PostScript string body.  The escaped text may not grow past
// the limit: an escape that does not fit stops the run.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(kText_Limit);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (ch == '(' || ch == ')') {
      extra = 1;
    } else if (ch == '\\') {
      // At the last character substr() gives an empty view and does not throw, so a closing
      // backslash is escaped. In a degree sign the backslash goes through alone and its digits
      // follow as plain characters.
      extra = (text.substr(i + 1, 3) == "260") ? 0 : 1;
    } else if (ch < 32 || ch == 127) {
      extra = 3;
    }
    // The bytes already out, those left including this one, and the extra ones may come to 200 at
    // most. A text of 199 bytes with one bracket just fits; one of 200 stops the run.
    if (extra > 0 && out.size() + (text.size() - i) + extra > kText_Limit) {
      Traceback_With(" ERROR: Increase limit in Write_L1_Text.");
    }
    if (extra == 1) {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (extra == 3) {
      // Three octal digits, top bits first: a tab, 9, gives the digits 011 and 127 gives 177. The
      // array has no closing zero, hence the explicit length in append().
      const char octal[] = {'\\', static_cast<char>('0' + (ch >> 6)),
                            static_cast<char>('0' + ((ch >> 3) & 7)),
                            static_cast<char>('0' + (ch & 7))};
      out.append(octal, 4);
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

void Write_L1_Text(double x, double y, double angle, std::int32_t size, double h, double v,
                   std::string_view text) {
  // Checked before the blank test, so even a blank text needs an open page here.
  require_page("Write_L1_Text");
  const std::string_view body = without_trailing_blanks(text);
  if (body.empty()) return;
  if (body.size() > kText_Limit) Traceback_With(" ERROR: Increase limit in Write_L1_Text.");
  const std::string esc = escaped(body);
  const double m = static_cast<double>(esc.size());
  // The angle's cosine and sine are written; a non-finite angle has neither.
  if (!std::isfinite(angle)) Traceback_With(" ERROR: Angle not a number in Write_L1_Text.");
  if (!std::isfinite(h) || !std::isfinite(v)) {
    Traceback_With(" ERROR: Justification or offset not a number in Write_L1_Text.");
  }

  const double c = std::cos(angle), s = std::sin(angle);
  // Picks the nearest of start, centre and end as the alignment code and leaves the rest in r as a
  // fraction of the text width. For h = 0.3 the code is 1 and r = -0.2. Ties fall to the last
  // branch: 0.25 gives code 2 with r = -0.75, which the shift below makes up for.
  const double d0 = std::fabs(h), d1 = std::fabs(h - 0.5), d2 = std::fabs(h - 1.0);
  int code;
  double r;
  if (d1 > d0 && d2 > d0) {
    code = 0;
    r = h;
  } else if (d0 > d1 && d2 > d1) {
    code = 1;
    r = h - 0.5;
  } else {
    code = 2;
    r = h - 1.0;
  }
  double xa = x, ya = y;
  // The width is estimated at 0.6 font sizes for each byte of the escaped text. Ten bytes at size
  // 10 make 60, so r = -0.2 at angle 0 moves the anchor 12 to the right.
  if (std::fabs(r) > kSmall) {
    const double width = m * 0.6 * size;
    xa = x - c * r * width;
    ya = y - r * s * width;
  }
  // Moves at right angles to the baseline: at angle 0, v = 1 and size 10 lower y by 10.
  if (std::fabs(v) > kSmall) {
    xa = xa + v * s * size;
    ya = ya - v * c * size;
  }

  const std::string fx = ff::F(xa, 8, 1), fy = ff::F(ya, 8, 1), fsize = ff::I(size, 4);
  if (overflows(fx) || overflows(fy)) Traceback_With(" ERROR: x or y too large for format in Write_L1_Text.");
  if (overflows(fsize)) Traceback_With(" ERROR: Font size too large for format in Write_L1_Text.");

  // Comes after the checks, so a refused text leaves no fill line behind, and before the text
  // object opens.
  DWrite_Fill_or_Pattern();
  ai_line("0 To");
  // Rotation matrix, then the anchor. A cosine or sine needs at most six of its seven characters,
  // so a blank keeps them apart.
  ai_line(ff::F(c, 7, 3) + ff::F(s, 7, 3) + ff::F(-s, 7, 3) + ff::F(c, 7, 3) + fx + fy + " 0 Tp");
  ai_line("TP");
  ai_line(ff::I(code, 1) + " Ta");
  ai_line("0 Tr");
  ai_line("0 O");
  ai_line("/_Helvetica " + fsize + " Tf");
  ai_line("(" + esc + ") Tx");
  ai_line("(\\r) TX");
  ai_line("TO");
}

void DL12_Text(std::int32_t level, double x, double y, double angle, std::int32_t size, double h,
               double v, std::string_view text) {
  // A blank text returns before the level and the page are looked at, so neither is checked for
  // it.
  if (without_trailing_blanks(text).empty()) return;
  if (level == 1) {
    Write_L1_Text(x, y, angle, size, h, v, text);
  } else if (level == 2) {
    require_page("DL12_Text");
    ai_require_usable("DL12_Text", {x, y});
    // The test uses the anchor as given, before any shift. A text whose anchor is inside is
    // written whole, even where it runs over the edge.
    if (in_window(x, y)) Write_L1_Text(x, y, angle, size, h, v, text);
  } else {
    Traceback_With(ff::format("(' ERROR: DL12_Text cannot handle level ',I2)", {level}));
  }
}

// Unlike level 2 of DL12_Text(), a blank text still goes through the page and coordinate checks.
void DL2_Text(double x, double y, double angle, std::int32_t size, double h, double v,
              std::string_view text) {
  require_page("DL2_Text");
  ai_require_usable("DL2_Text", {x, y});
  if (in_window(x, y)) Write_L1_Text(x, y, angle, size, h, v, text);
}

void DBitmap_on_L1(std::span<const RGB_code> bitmap, std::int32_t nrow, std::int32_t ncol,
                   double x_left, double x_right, double y_bottom, double y_top) {
  if (ai_page().ai_version < 5) {
    rt::write_record(" ERROR: Cannot place DBitmap_on_L1 with Adobe Illustrator 4;");
    Traceback_With(" restart with a model .ai file from Adobe Illustrator 7.");
  }
  require_page("DBitmap_on_L1");
  if (ai_paths().path_open()) Traceback_With(" ERROR: Cannot DBitmap_on_L1 with a path open.");
  if (nrow < 1 || ncol < 1) {
    Traceback_With(" ERROR: DBitmap_on_L1 needs at least one row and one column, not " +
             std::to_string(nrow) + " x " + std::to_string(ncol) + ".");
  }
  // Widened before multiplying, since 50000 x 50000 would overflow 32 bits.
  const std::size_t pixels = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
  if (bitmap.size() < pixels) Traceback_With(" ERROR: DBitmap_on_L1 was given fewer pixels than rows x columns.");

  const double dx = (x_right - x_left) / ncol;
  const double dy = (y_top - y_bottom) / nrow;
  const long long bytes = 3LL * static_cast<long long>(pixels);
  // Rounded up to whole lines of 30 bytes: 4 rows of 5 columns make 60 bytes on 2 lines, and the
  // count below comes to 3 x 2 + 2 x 60 + 4 = 130.
  const long long data_lines = (bytes + 29) / 30;
  // The origin is the top left corner, to match pixels that start with the top row.
  const std::string matrix = "[ " + ff::F(dx, 8, 3) + " 0 0 " + ff::F(dy, 8, 3) + " " +
                             ff::F(x_left, 7, 1) + " " + ff::F(y_top, 7, 1) + " ]";
  const std::string size5 = ff::I(ncol, 5) + " " + ff::I(nrow, 5);
  const std::string size6 = ff::I(ncol, 6) + ff::I(nrow, 6) + ff::I(ncol, 6) + ff::I(nrow, 6);
  const std::string count = ff::I(3 * data_lines + 2 * bytes + 4, 12);
  if (overflows(matrix) || overflows(size5) || overflows(size6) || overflows(count)) {
    Traceback_With(" ERROR: Raster rectangle or size too large for format in DBitmap_on_L1.");
  }

  ai_line("%AI5_File:");
  ai_line("%AI5_BeginRaster");
  ai_line("(RGB_bitmap.tif) 0 XG");
  ai_line(matrix + " " + size5 + " 0 Xh");
  ai_line(matrix + " 0 0" + size6 + " 8 3 0 0 0 0");
  ai_line("%%BeginData: " + count);
  ai_line("XI");
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(61);
  line = "%";
  int held = 0;
  // High digit first, so 175 becomes AF. Thirty bytes are exactly ten pixels, so no pixel is split
  // over two lines, and resize(1) keeps the leading percent sign.
  auto put = [&](std::uint8_t byte) {
    line += hex[byte >> 4];
    line += hex[byte & 15];
    if (++held == 30) {
      ai_line(line);
      line.resize(1);
      held = 0;
    }
  };
  for (std::size_t k = 0; k < pixels; ++k) {
    put(bitmap[k].red);
    put(bitmap[k].green);
    put(bitmap[k].blue);
  }
  // With a pixel count divisible by 10 nothing is held and no line is added, which keeps the
  // number of lines equal to data_lines.
  if (held > 0) ai_line(line);
  ai_line("%%EndData");
  ai_line("XH");
  ai_line("%AI5_EndRaster");
  ai_line("N");
  ai_line("LB");
}
