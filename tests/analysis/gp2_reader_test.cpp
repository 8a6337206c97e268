#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

#include "analysis/gp2_reader.hpp"
#include "analysis/input_readers.hpp"
#include "analysis/run_log.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"

namespace {

// In the scratch folder of this test process, apart from other runs of the same test.
std::string write_temp(const std::string& name, const std::string& text) {
  const std::string path = rt_test::temp_path(name);
  // The unnamed stream is closed at the end of this statement, so the text is complete before the
  // caller opens the file.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The file read as one chunk on the calling thread: line by line.
triage::GP2_Reading one_chunk(const std::string& text) { return {1, text.size() + 1}; }

// Cut into chunks of a few bytes, read on several threads: nearly every line
// starts a chunk, and the reads of the file end inside lines and between the
// CR and LF of a line end.
const std::vector<triage::GP2_Reading> threaded = {{2, 1}, {3, 5}, {4, 7}, {8, 16}, {5, 40}};

triage::GP2_Outcome read_text(const std::string& text, std::int32_t N, std::vector<double>& full,
                              const triage::GP2_Reading& how) {
  const std::string path = write_temp(test_name() + ".gp2", text);
  full.assign(4 * static_cast<std::size_t>(N) * N, 0.0);
  return triage::read_GP2(path, N, full, how);
}

triage::GP2_Outcome read_text(const std::string& text, std::int32_t N, std::vector<double>& full) {
  return read_text(text, N, full, one_chunk(text));
}

std::string describe(const triage::GP2_Outcome& r) {
  std::ostringstream s;
  s << "kind " << r.kind << ", triples " << r.triples << ", line " << r.line << ", i " << r.i << ", j " << r.j
    << ", value " << r.value;
  return s.str();
}

// Reads text with every threaded reading and with `chunks` (more readings),
// and expects the outcome and the matrix of the one-chunk reading.
void expect_as_one_chunk(const std::string& text, std::int32_t N,
                         const std::vector<triage::GP2_Reading>& chunks = threaded) {
  std::vector<double> expected, got;
  const triage::GP2_Outcome want = read_text(text, N, expected);
  for (const triage::GP2_Reading& how : chunks) {
    const triage::GP2_Outcome r = read_text(text, N, got, how);
    ASSERT_EQ(describe(r), describe(want)) << how.threads << " threads, chunks of " << how.chunk_bytes << ":\n" << text;
    ASSERT_EQ(got, expected) << how.threads << " threads, chunks of " << how.chunk_bytes << ":\n" << text;
  }
}

}  // namespace

TEST(GP2Reader, UpperOnlyAndBothTrianglesGiveOneMatrix) {
  std::vector<double> a, b;
  auto ra = read_text("1 1 4\n1 2 -0.5\n2 2 9\n1 4 0.25\n3 3 1\n4 4 2\n", 2, a);
  auto rb = read_text("1 1 4\n2 1 -0.5\n1 2 -0.5\n2 2 9\n4 1 0.25\n1 4 0.25\n3 3 1\n4 4 2\n", 2, b);
  EXPECT_EQ(ra.kind, triage::GP2_Outcome::Complete);
  EXPECT_EQ(rb.kind, triage::GP2_Outcome::Complete);
  EXPECT_EQ(ra.triples, 6);
  EXPECT_EQ(a, b);
  // Stored by columns, this is row 1, column 2; the next check is its mirror image, which the
  // first text never lists.
  EXPECT_EQ(a[1 * 4 + 0], -0.5);
  EXPECT_EQ(a[0 * 4 + 1], -0.5);
  EXPECT_EQ(a[3 * 4 + 0], 0.25);
  EXPECT_EQ(a[0 * 4 + 3], 0.25);
  EXPECT_EQ(a[2 * 4 + 1], 0.0);
}

TEST(GP2Reader, LaterTripleOfEitherOrderReplaces) {
  std::vector<double> a;
  read_text("1 1 1\n2 2 1\n1 2 0.5\n2 1 0.75\n", 1, a);
  EXPECT_EQ(a, (std::vector<double>{1, 0.75, 0.75, 1}));
}

TEST(GP2Reader, FullFreeFormatLinesReadLikePlainOnes) {
  // Each line against the plain "1 2 v" reading: D exponents, commas, bare
  // sign exponents, repeat counts, continuation onto the next line, a value
  // after the triple, CRLF.
  const std::vector<std::pair<std::string, double>> cases = {
      {"1 2 1.5D0\n", 1.5},        {"1,2,2.5\n", 2.5},      {" 1 , 2 , -3.5e-1\n", -0.35},
      {"1 2 1.25+2\n", 125},       {"1 2 +4\n", 4},          {"1\n\n2\n0.5\n", 0.5},
      {"1 2 7 8 9 garbage\n", 7},  {"1 2 6\r\n", 6},         {"1 2*2\n", 2},
  };
  for (const auto& [text, v] : cases) {
    std::vector<double> a;
    auto r = read_text("1 1 1\n2 2 1\n" + text, 1, a);
    EXPECT_EQ(r.kind, triage::GP2_Outcome::Complete) << text;
    EXPECT_EQ(a[2], v) << text;
    EXPECT_EQ(a[1], v) << text;
    expect_as_one_chunk("1 1 1\n2 2 1\n" + text, 1);
  }
}

TEST(GP2Reader, StopsAtGarbageAndRefusesBadTriples) {
  struct Case {
    std::string text;
    triage::GP2_Outcome::Kind kind;
    long triples, line;
  };
  const std::vector<Case> cases = {
      {"1 1 1\n2 2 1\nnot numbers\n1 2 0.5\n", triage::GP2_Outcome::Stopped, 2, 3},
      {"1 1 1\n1 2 1.0.0\n", triage::GP2_Outcome::Stopped, 1, 2},
      {"1 1 1\n2 2 1\n1 2\n", triage::GP2_Outcome::Stopped, 2, 3},
      {"1 1 1\n2 2 1\n  \n\n", triage::GP2_Outcome::Complete, 2, 0},
      {"1 1 1\n3 1 0.5\n", triage::GP2_Outcome::Bad_Index, 1, 2},
      {"1 1 1\n0 1 0.5\n", triage::GP2_Outcome::Bad_Index, 1, 2},
      {"1 1 1\n2 -1 0.5\n", triage::GP2_Outcome::Bad_Index, 1, 2},
      {"1 1 1\n2 2 0\n", triage::GP2_Outcome::Bad_Diagonal, 1, 2},
      {"1 1 1\n2 2 -1.0\n", triage::GP2_Outcome::Bad_Diagonal, 1, 2},
      {"1 1 1\n1 2 -1.0\n", triage::GP2_Outcome::Complete, 2, 0},
      {"1 1 1\n2 2 1e999\n", triage::GP2_Outcome::Stopped, 1, 2},
      {"1 1 1\n12345678901 1 1\n", triage::GP2_Outcome::Stopped, 1, 2},
  };
  for (const Case& c : cases) {
    std::vector<double> a;
    auto r = read_text(c.text, 1, a);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.triples, c.triples) << c.text;
    if (c.kind != triage::GP2_Outcome::Complete) {
      EXPECT_EQ(r.line, c.line) << c.text;
    }
    expect_as_one_chunk(c.text, 1);
  }
  std::vector<double> a;
  auto r = read_text("1 1 1\n3 1 0.5\n", 1, a);
  EXPECT_EQ(r.i, 3);
  EXPECT_EQ(r.j, 1);
  EXPECT_EQ(r.value, 0.5);
}

TEST(GP2Reader, ReadsThatDependOnTheLinesBeforeACut) {
  // Cut at every byte (and read on three threads): a chunk that starts with
  // a null value or a slash needs the triple before it, a read split over
  // lines runs into the next chunks, blank lines join the next read, and the
  // outcome's line is counted over all chunks.
  struct Case {
    std::string text;
    std::int32_t N;
    triage::GP2_Outcome::Kind kind;
    long triples, line;
  };
  using K = triage::GP2_Outcome;
  const std::vector<Case> cases = {
      {"1 1 1\r\n2 2 1\r\n1 2 0.5\r\n", 1, K::Complete, 3, 0},
      {"1 1 1\n1\n\n2\n0.25\n2 2 4\n", 1, K::Complete, 3, 0},
      {"1 1 1\n2 2 3\n,1,0.5\n", 1, K::Complete, 3, 0},             // i kept: (2, 1)
      {"1 1 1\n2 2 3\n1 2 0.5\n2 1 /\n", 1, K::Complete, 4, 0},     // value kept
      {"1 1 1\n2 2 3\n1 2 -0.5\n2 2 /\n", 1, K::Bad_Diagonal, 3, 4},
      {"1 1 1\n,9,1\n", 1, K::Bad_Index, 1, 2},                      // i kept, j outside
      {"1 1 1\n2 2 2\n\n  \n\t\n", 1, K::Complete, 2, 0},
      {"1 1 1\n1 2\n", 1, K::Stopped, 1, 2},
      {"1 1 1\n1\n2\nxyz\n2 2 1\n", 1, K::Stopped, 1, 2},
      {"1 1 1\n2 2 2", 1, K::Complete, 2, 0},
      {"1 1 1\r", 1, K::Complete, 1, 0},
      {"\n\n1 1 1\n\n1,\n2\n,0.75\n2 2 1\n", 1, K::Complete, 3, 0},
      {"1 1 1\n2*2 5\n3 1 1\n", 2, K::Complete, 3, 0},
      {"1 1 1\n2 2 5\n3 1 1.5D0 9\n1 3 1+1\n", 2, K::Complete, 4, 0},
      {"1 1 1\n2 2 1\n1 2 0.5\n" + std::string(300, ' ') + "\n1 2\n0.25\n", 1, K::Complete, 4, 0},
  };
  for (const Case& c : cases) {
    std::vector<double> a;
    const triage::GP2_Outcome r = read_text(c.text, c.N, a);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.triples, c.triples) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    std::vector<triage::GP2_Reading> cuts = threaded;
    for (std::size_t bytes = 1; bytes <= c.text.size() + 1; ++bytes) cuts.push_back({3, bytes});
    expect_as_one_chunk(c.text, c.N, cuts);
  }
  std::vector<double> a;
  read_text("1 1 1\n2 2 3\n,1,0.5\n", 1, a);
  EXPECT_EQ(a, (std::vector<double>{1, 0.5, 0.5, 3}));
  read_text("1 1 1\n2 2 3\n1 2 0.5\n2 1 /\n", 1, a);
  EXPECT_EQ(a, (std::vector<double>{1, 0.5, 0.5, 3}));
}

namespace {

// A .GP2 file of random lines over n2 components (few, so that pairs come
// again and the later value must win): mostly plain triples with various
// separators, then the full free-format forms, reads split over lines, blank
// lines, LF or CRLF line ends; with `faults`, now and then a line that stops
// the reading or is refused.
std::string random_gp2(std::mt19937& rng, int n2, bool faults) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto index = [&] { return std::to_string(1 + pick(n2)); };
  auto value = [&](bool diagonal) {
    char buf[32];
    const double v = (diagonal || pick(10) > 0 ? 1 : -1) * (0.001 + pick(100000) / 1000.0);
    switch (pick(4)) {
      case 0: std::snprintf(buf, sizeof buf, "%.6f", v); break;
      case 1: std::snprintf(buf, sizeof buf, "%.4e", v); break;
      case 2: std::snprintf(buf, sizeof buf, "%.3E", v); break;
      default: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v) == 0 ? 1 : static_cast<int>(v)); break;
    }
    return std::string(buf);
  };
  const char* separators[] = {" ", "  ", "\t", ", ", ",", " ,  ", "    "};
  auto sep = [&] { return std::string(separators[pick(7)]); };
  const int crlf = pick(3);   // LF, CRLF or both
  auto eol = [&] { return crlf == 1 || (crlf == 2 && pick(2)) ? std::string("\r\n") : std::string("\n"); };

  std::string text;
  const int lines = 20 + pick(300);
  const int fault_at = faults && pick(2) ? pick(lines) : -1;
  for (int k = 0; k < lines; ++k) {
    const std::string i = index(), j = index();
    const std::string v = value(i == j);
    std::string lead(static_cast<std::size_t>(pick(4) == 0 ? pick(4) : 0), ' ');
    if (k == fault_at) {
      const std::string bad[] = {"x y z", "1 2 1.0.0", index() + " " + index() + " 1e999",
                                 std::to_string(n2 + 1) + " 1 1", "0 1 1", i + " " + i + " 0",
                                 i + " " + i + " -2.5", "12345678901 1 1", i + " " + j + " " + v + "*"};
      text += bad[pick(9)] + eol();
      continue;
    }
    const int kind = pick(100);
    if (kind < 70) {
      text += lead + i + sep() + j + sep() + v;
      if (pick(10) == 0) text += std::string(static_cast<std::size_t>(pick(3)), ' ');
    } else if (kind < 74) {
      text += lead + i + " " + j + " " + v + " " + value(false) + " 7 remark";
    } else if (kind < 78) {
      const std::string forms[] = {"1.5D-01", "2.5d+0", "1.25+1", "+4", "3.5-1", "+.5E1"};
      text += lead + i + " " + j + " " + forms[pick(6)];
    } else if (kind < 81) {
      text += lead + (i == j ? "2*" + i + " " + value(true) : i + " " + j + "*" + (i == j ? "2" : "1"));
    } else if (kind < 85) {
      const std::string nulls[] = {"," + j + "," + v, i + ",," + v, i + " " + j + ",,", i + " " + j + " /",
                                   i + "/", "/"};
      text += lead + nulls[pick(6)];
    } else if (kind < 92) {
      text += lead + i + eol() + (pick(2) ? eol() : "") + j + " " + v;
    } else if (kind < 96) {
      text += lead + i + " " + j + eol() + "  " + eol() + v;
    } else {
      text += std::string(static_cast<std::size_t>(pick(3)), ' ');   // a blank line: the next read goes on
    }
    text += eol();
  }
  switch (pick(4)) {
    case 0: text += eol() + "   " + eol(); break;                  // blank lines at the end
    case 1: if (!text.empty()) text.resize(text.size() - (text.back() == '\n' ? 1 : 0)); break;   // no last line end
    case 2: if (faults) text += index() + " " + index() + eol(); break;   // a read the file ends inside
    default: break;
  }
  return text;
}

}  // namespace

TEST(GP2Reader, SeededRandomFilesReadAsOneChunk) {
  std::mt19937 rng(20261222);
  int complete = 0, stopped = 0, refused = 0;
  for (int f = 0; f < 150; ++f) {
    const int n2 = 2 + 2 * static_cast<int>(rng() % 3);
    const std::string text = random_gp2(rng, n2, f % 3 != 0);
    std::vector<double> a;
    const triage::GP2_Outcome r = read_text(text, n2 / 2, a);
    (r.kind == triage::GP2_Outcome::Complete ? complete : r.kind == triage::GP2_Outcome::Stopped ? stopped : refused)++;
    expect_as_one_chunk(text, n2 / 2);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The files reach every outcome, many times over.
  EXPECT_GT(complete, 30);
  EXPECT_GT(stopped, 15);
  EXPECT_GT(refused, 15);
}

TEST(GP2File, ManyChunksGiveTheMessagesOfOneReading) {
  // Larger than a few chunks of an ordinary run: a value replaced in a later
  // chunk, and a line that stops the reading far into the file.
  const std::int32_t N = 50;
  std::string text;
  long line = 0;
  const int rounds = 70;
  for (int round = 0; round < rounds; ++round) {
    for (int i = 1; i <= 2 * N; ++i) {
      for (int j = i; j <= 2 * N; ++j) {
        const double v = i == j ? 4.0 + round : 0.01 * round;
        text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(v) + "\r\n";
        ++line;
      }
    }
  }
  const long kept = line;
  text += "1 2\r\n  not a number\r\n3 3 1\r\n";
  ASSERT_GT(text.size(), 2 * triage::GP2_Reading().chunk_bytes);

  ConsoleCapture con;
  std::ostringstream log;
  triage::redirect_run_log(log);
  Triage_Run run;
  run.n_GPS = N;
  run.GP2_file = write_temp("many.gp2", text);
  triage::Read_GP2_File(run);
  triage::close_run_log();
  const std::string expected =
      "\nWARNING: Reading of " + run.GP2_file + " stopped at line " + std::to_string(kept + 1) +
      ", which does not hold a triple (i, j, value);\n         the rest of the file is ignored, and " +
      std::to_string(kept) + " triples were kept.\n.GP2 file " + run.GP2_file + " has also been read.";
  EXPECT_EQ(con.text(), expected);
  EXPECT_EQ(run.full_GP2[0], 4.0 + (rounds - 1));
  const double last = std::stod(std::to_string(0.01 * (rounds - 1)));
  EXPECT_EQ(run.full_GP2[1], last);
  EXPECT_EQ(run.full_GP2[100], last);

  std::vector<double> one;
  const triage::GP2_Outcome r = read_text(text, N, one);
  EXPECT_EQ(r.line, kept + 1);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), run.full_GP2.begin(), run.full_GP2.end()));
}
