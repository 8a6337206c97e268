// Ghostscript rendering for tests that write .ai files.
#include "tests/support/render_ai.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

// Runs Ghostscript as a child process on one file, reads back the PPM image it writes and answers
// colour probes given in page points. render_ai drives the work: it starts gs with its output
// streams sent to files in a temporary folder, waits for it, and fills a Rendered from those files
// before the folder goes. The origin comes from the input file's header and the size from the PPM;
// together they let column_of and row_of turn points into pixels. A failed run is recorded in the
// Rendered, and rendered_cleanly turns that record into a test result.
extern char** environ;

namespace rt_test {

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so the pattern needs a writable string, and path_
  // is taken from it only afterwards.
  std::string pattern = (fs::temp_directory_path() / "rt_render_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  fs::remove_all(path_, ignored);
}

bool ghostscript_available() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    // Without a further colon, substr takes the whole rest, so the last entry is tested before the
    // loop ends. Empty entries are skipped: "/usr/bin::/bin" tests /usr/bin/gs and /bin/gs.
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      const std::string candidate = std::string(dir) + "/gs";
      if (access(candidate.c_str(), X_OK) == 0) return true;
    }
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

namespace {

// Lower-left corner of the box Ghostscript crops to: the high-resolution box when the header
// has one, else the bounding box.
void read_box_origin(const fs::path& file, double& llx, double& lly) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  bool have_box = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("%%EndComments", 0) == 0) break;
    const bool hires = line.rfind("%%HiResBoundingBox:", 0) == 0;
    const bool plain = line.rfind("%%BoundingBox:", 0) == 0;
    // A plain box counts only until some box has been read, while a high-resolution box replaces
    // it and ends the search. A box line without two leading numbers, such as "(atend)", is passed
    // over. With no usable box, llx and lly keep the caller's values.
    if (!hires && !(plain && !have_box)) continue;
    std::istringstream numbers(line.substr(line.find(':') + 1));
    double x = 0.0;
    double y = 0.0;
    if (numbers >> x >> y) {
      llx = x;
      lly = y;
      have_box = true;
      if (hires) return;
    }
  }
}

// Reads a binary PPM (P6, maximum value 255).
bool read_ppm(const std::string& bytes, Rendered& page) {
  std::size_t pos = 0;
  // Stops a comment at its newline, which the next round then skips as a blank.
  auto skip_space = [&] {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\r' || bytes[pos] == '\n') {
        ++pos;
      } else {
        break;
      }
    }
  };
  // from_chars accepts no leading blanks, hence the skip first. pos moves only after a successful
  // read, to the character right behind the digits.
  auto number = [&](int& v) {
    skip_space();
    const char* first = bytes.data() + pos;
    const auto [end, ec] = std::from_chars(first, bytes.data() + bytes.size(), v);
    if (ec != std::errc() || end == first) return false;
    pos += static_cast<std::size_t>(end - first);
    return true;
  };
  if (bytes.compare(0, 2, "P6") != 0) {
    page.image_problem = "the output is not a binary PPM image";
    return false;
  }
  pos = 2;
  int maxval = 0;
  if (!number(page.width) || !number(page.height) || !number(maxval) || maxval != 255 ||
      page.width <= 0 || page.height <= 0) {
    page.image_problem = "the PPM header cannot be read";
    return false;
  }
  ++pos;  // the single blank after the maximum value
  // Widened before multiplying, so a large page cannot overflow int. 767 x 582 pixels need
  // 1,339,182 bytes; bytes beyond that are ignored.
  const std::size_t size = 3 * static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height);
  if (bytes.size() < pos + size) {
    page.image_problem = "the PPM image is shorter than its header says";
    return false;
  }
  page.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                  bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return true;
}

}  // namespace

Rgb Rendered::pixel(int col, int row) const {
  // The negative colour marks a position outside the image, and count relies on it to leave such
  // pixels out.
  if (col < 0 || row < 0 || col >= width || row >= height) return {-1, -1, -1};
  const std::size_t i = 3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(col));
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// floor keeps points left of the image outside it: with llx 14 at 72 dpi, x = 13.5 gives column
// -1, where a plain cast would give 0.
int Rendered::column_of(double x) const { return static_cast<int>(std::floor((x - llx) * dpi / 72.0)); }

// Page y grows upwards and rows grow downwards, so the row is mirrored. With height 582 and lly 14
// at 72 dpi, y = 14 falls in row 581 and y = 595.5 in row 0.
int Rendered::row_of(double y) const {
  return height - 1 - static_cast<int>(std::floor((y - lly) * dpi / 72.0));
}

Rgb Rendered::at(double x, double y) const { return pixel(column_of(x), row_of(y)); }

int Rendered::count(double x0, double y0, double x1, double y1,
                    const std::function<bool(const Rgb&)>& test) const {
  // Corners may come in either order. The larger y gives the smaller row, and both end pixels are
  // included: x from 42 to 138 with llx 14 at 72 dpi covers columns 28 to 124.
  const int c0 = column_of(std::min(x0, x1));
  const int c1 = column_of(std::max(x0, x1));
  const int r0 = row_of(std::max(y0, y1));
  const int r1 = row_of(std::min(y0, y1));
  int n = 0;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const Rgb p = pixel(c, r);
      if (p.r >= 0 && test(p)) ++n;
    }
  }
  return n;
}

double Rendered::mean_gray(double x0, double y0, double x1, double y1) const {
  // The test passed to count serves as a visitor: it adds up the channels and accepts every pixel,
  // so n is the number of pixels inside the image. With none, the result is -1.
  long sum = 0;
  const int n = count(x0, y0, x1, y1, [&sum](const Rgb& p) {
    sum += p.r + p.g + p.b;
    return true;
  });
  return n == 0 ? -1.0 : static_cast<double>(sum) / (3.0 * n);
}

Rendered render_ai(const fs::path& file, double dpi) {
  Rendered page;
  page.dpi = dpi;
  // Removed on return, so everything gs writes there has to be read into page before that.
  const TempDir dir;
  const fs::path image = dir.path() / "page.ppm";
  const fs::path out = dir.path() / "stdout.txt";
  const fs::path err = dir.path() / "stderr.txt";
  std::ostringstream resolution;
  resolution << "-r" << dpi;
  std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                   "-sDEVICE=ppmraw", resolution.str(),
                                   "-sOutputFile=" + image.string(), fs::absolute(file).string()};
  for (const std::string& a : args) page.command += (page.command.empty() ? "" : " ") + a;
  std::vector<char*> argv;
  // These pointers refer to the strings in args, which must stay unchanged until the spawn call.
  // The closing null pointer ends the list.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as its input, gs meets the end of file at once and cannot wait for the
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    page.err = "cannot start gs";
    return page;
  }
  page.ran = true;
  int status = 0;
  // A signal can interrupt the wait while gs still runs, so EINTR repeats it and any other error
  // gives up.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      page.err = "cannot wait for gs";
      return page;
    }
  }
  page.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  page.out = read_file(out);
  page.err += read_file(err);
  read_box_origin(file, page.llx, page.lly);
  // The exit status does not matter here: an image left by a failing run is still read.
  if (fs::exists(image)) {
    read_ppm(read_file(image), page);
  } else {
    page.image_problem = "gs wrote no image";
  }
  return page;
}

::testing::AssertionResult rendered_cleanly(const Rendered& page, int width, int height) {
  if (!page.ran) return ::testing::AssertionFailure() << "Ghostscript did not run: " << page.err;
  // Run quietly, a clean page prints nothing at all; errors and warnings go to stdout.
  if (page.exit_status != 0 || !page.err.empty() || !page.out.empty() || !page.image_problem.empty()) {
    return ::testing::AssertionFailure()
           << page.command << "\nexit status " << page.exit_status << "\nstdout:\n" << page.out
           << "\nstderr:\n" << page.err << "\n" << page.image_problem;
  }
  // A width or height of 0 leaves that dimension unchecked.
  if ((width > 0 && page.width != width) || (height > 0 && page.height != height)) {
    return ::testing::AssertionFailure() << "image is " << page.width << " x " << page.height
                                         << ", expected " << width << " x " << height;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rt_test
