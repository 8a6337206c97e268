/*
 * Feeds small texts to the GP2 reader and checks the symmetric matrix it fills and the outcome it
 * reports. Every text takes the same path: it is written to a scratch file, opened as a TextFile
 * and read into a zeroed matrix of 2N by 2N values. The tests cover either or both triangles,
 * free-format number spellings, and the ways in which reading can end early.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <unistd.h>

#include "analysis/gp2_reader.hpp"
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

triage::GP2_Outcome read_text(const std::string& text, std::int32_t N, std::vector<double>& full) {
  rt::TextFile f;
  EXPECT_TRUE(f.open(write_temp(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".gp2", text)));
  // Elements that no triple mentions keep this zero.
  full.assign(4 * static_cast<std::size_t>(N) * N, 0.0);
  return triage::read_GP2(f, N, full);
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
  // Two valid diagonal triples precede each spelling. In \"1.25+2\" the sign starts an exponent,
  // giving 125, and \"2*2\" means two copies of 2, which supply both the column and the value.
  for (const auto& [text, v] : cases) {
    std::vector<double> a;
    auto r = read_text("1 1 1\n2 2 1\n" + text, 1, a);
    EXPECT_EQ(r.kind, triage::GP2_Outcome::Complete) << text;
    EXPECT_EQ(a[2], v) << text;
    EXPECT_EQ(a[1], v) << text;
  }
}

TEST(GP2Reader, StopsAtGarbageAndRefusesBadTriples) {
  struct Case {
    std::string text;
    triage::GP2_Outcome::Kind kind;
    // The count covers the triples accepted before the end, and the line is the 1-based place of
    // the trouble. It is not compared for Complete.
    long triples, line;
  };
  // With N = 1 the indices must be 1 or 2 and a diagonal value must be positive, while an
  // off-diagonal one may be negative. Numbers too large for their type count as unreadable, hence
  // Stopped and not Bad_Index for 12345678901.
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
  }
  std::vector<double> a;
  auto r = read_text("1 1 1\n3 1 0.5\n", 1, a);
  // A refused triple is handed back as it was read, so that a message can quote it.
  EXPECT_EQ(r.i, 3);
  EXPECT_EQ(r.j, 1);
  EXPECT_EQ(r.value, 0.5);
}
