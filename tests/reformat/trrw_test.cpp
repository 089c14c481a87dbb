/*
 * Checks trrw_read and trrw_write against tables of cases: each read case is a whole input text,
 * and each write case is a series with the exact bytes it must produce. read_all reads a file to
 * its end and gives every series found, then one more entry whose count and series_no are
 * k_no_series. The other read tests cover the single-precision scaling, the series counter across
 * a rewind, how text lines are echoed and limited, and values beyond the stored part of the
 * buffer.
 */
#include "reformat/trrw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reader_fixture.h"

namespace reformat {
namespace {

// One series a read must yield. Values are doubles so that the table can write them as decimals;
// they are compared within a tolerance.
struct Expected {
  std::string id;
  int first_year;
  std::vector<double> values;
};

// One read case: its name labels failures through SCOPED_TRACE, and file is the whole input text.
struct ReadCase {
  const char* name;
  std::string file;
  std::vector<Expected> series;  // then a call that finds no series
};

// Built once, on first use. As the cases show, a line holds values only up to the end of its
// decade. With first year 1985 it takes five values, and the 7 to 11 after 160 are dropped. With
// 1989 it takes one, and with -5 it takes five. A closing 999 scales by 0.01 and a closing -9999
// by 0.001, so 120 reads as 1.20 or as 0.120.
const std::vector<ReadCase>& read_cases() {
  static const std::vector<ReadCase> cases = {
      {"hundredths closed by 999",
       lines({data_line("ABCD0001", 1985,
                        {120, 130, 140, 150, 160, 7, 8, 9, 10, 11}),
              data_line("ABCD0001", 1990, {100, 999})}),
       {{"ABCD0001", 1985, {1.20, 1.30, 1.40, 1.50, 1.60, 1.00}}}},
      {"thousandths closed by -9999",
       lines({data_line("ABCD0001", 1985, {120, 130, 140, 150, 160}),
              data_line("ABCD0001", 1990, {100, -9999})}),
       {{"ABCD0001", 1985, {0.120, 0.130, 0.140, 0.150, 0.160, 0.100}}}},
      {"end marker in the first field gives no values",
       lines({data_line("EMPTY", 1985, {999}),
              data_line("NEXT", 1990, {5, 999})}),
       {{"EMPTY   ", 1985, {}}, {"NEXT    ", 1990, {0.05}}}},
      {"first year -5 fills years -5 to -1 on its line",
       lines({data_line("NEG", -5, {1, 2, 3, 4, 5, 66}),
              data_line("NEG", 0, {6, 999})}),
       {{"NEG     ", -5, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}}}},
      {"first year -10 takes ten values",
       lines({data_line("NEG", -10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
              data_line("NEG", 0, {11, 999})}),
       {{"NEG     ",
         -10,
         {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.10, 0.11}}}},
      {"first year 1980 takes ten values",
       lines({data_line("A", 1980, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
              data_line("A", 1990, {999})}),
       {{"A       ",
         1980,
         {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.10}}}},
      {"first year 1989 takes one value",
       lines(
           {data_line("A", 1989, {1, 55, 66}), data_line("A", 1990, {2, 999})}),
       {{"A       ", 1989, {0.01, 0.02}}}},
      {"continuation year and identifier are not checked",
       lines({data_line("A", 1995, {1, 2, 3, 4, 5}),
              data_line("B", 1234, {6, 999})}),
       {{"A       ", 1995, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}}}},
      {"an unclosed series runs into the next one",
       lines({data_line("A", 1995, {1, 2, 3, 4, 5}),
              data_line("B", 1990, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
              data_line("B", 2000, {16, 999}),
              data_line("C", 1990, {17, 999})}),
       {{"A       ",
         1995,
         {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.10, 0.11,
          0.12, 0.13, 0.14, 0.15, 0.16}},
        {"C       ", 1990, {0.17}}}},
      // Blank lines carry nothing, wherever they stand.
      {"blank lines before, between, inside and after series",
       "\n   \n" + lines({data_line("A", 1995, {1, 2, 3, 4, 5}), "",
                          data_line("A", 2000, {6, 999}), "", "        ",
                          data_line("B", 1990, {7, 999}), ""}),
       {{"A       ", 1995, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}},
        {"B       ", 1990, {0.07}}}},
      {"# in column 80 after values is an ordinary data line",
       lines({data_line("A", 1995, {1, 2, 3, 4, 5}),
              with_hash(data_line("A", 2000, {6, 999}))}),
       {{"A       ", 1995, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}}}},
      {"a letter in an unused field makes a text line",
       lines({data_line("A", 1995, {1, 2, 3, 4, 5}) + "    x1",
              data_line("A", 1995, {1, 999})}),
       {{"A       ", 1995, {0.01}}}},
      {"a sign that is not first in its field makes a text line",
       lines({data_line("A", 1990, {1, 2, 3, 4, 5, 6, 7, 8, 9}) + "  1-2 ",
              data_line("A", 1990, {3, -9999})}),
       {{"A       ", 1990, {0.003}}}},
      {"a decimal point makes a text line",
       lines({"A       1990   1.5   999", data_line("A", 1990, {3, 999})}),
       {{"A       ", 1990, {0.03}}}},
      {"blanks inside a field are ignored, a lone sign is zero",
       lines({"A       1990  1 2   - 7     +   999"}),
       {{"A       ", 1990, {0.12, -0.07, 0.0}}}},
      {"a tab in a field counts as a blank",
       lines({"A       1990   \t12   999"}),
       {{"A       ", 1990, {0.12}}}},
      {"two signs make a text line",
       lines({"A       1990   +-1   999", data_line("A", 1990, {4, 999})}),
       {{"A       ", 1990, {0.04}}}},
      {"empty file", "", {}},
      {"a last line without a line end is still read",
       lines({data_line("A", 1995, {1, 2, 3, 4, 5})}) +
           data_line("A", 2000, {6, 999}),
       {{"A       ", 1995, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}}}},
      {"end of file inside a series gives it up",
       lines({data_line("A", 1990, {1, 999}), data_line("B", 1995, {1, 2})}),
       {{"A       ", 1990, {0.01}}}},
      {"CR LF line ends read like LF",
       data_line("A", 1990, {1, 999}) + "\r\n" +
           data_line("B", 1990, {2, 999}) + "\r\n",
       {{"A       ", 1990, {0.01}}, {"B       ", 1990, {0.02}}}},
  };
  return cases;
}

// The read fixture adds nothing to ReaderTest; the tests use its status_, console_, errors_ and
// echo_.
class TrrwRead : public ReaderTest {};

TEST_F(TrrwRead, SeriesTable) {
  for (const ReadCase& c : read_cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Series> got = read_all(c.file);
    // A failing ASSERT returns from the whole test, so the cases after it in the table are not
    // run.
    ASSERT_EQ(c.series.size() + 1, got.size());
    for (std::size_t s = 0; s < c.series.size(); ++s) {
      SCOPED_TRACE("series " + std::to_string(s + 1));
      const Expected& want = c.series[s];
      EXPECT_EQ(want.id, got[s].id);
      EXPECT_EQ(want.first_year, got[s].first_year);
      // Series are numbered from 1 in the order they are read.
      EXPECT_EQ(static_cast<int>(s) + 1, got[s].series_no);
      ASSERT_EQ(want.values.size(), static_cast<std::size_t>(got[s].count));
      for (std::size_t i = 0; i < want.values.size(); ++i) {
        // The tolerance is relative for magnitudes above 1 and absolute below. For 1.20 it is
        // 3.6e-7, and for 0.01 it is 3e-7, a few single-precision steps.
        EXPECT_NEAR(want.values[i], got[s].values[i],
                    3e-7 * std::max(1.0, std::fabs(want.values[i])))
            << "value " << i + 1;
      }
    }
    EXPECT_EQ(k_no_series, got.back().count);
    EXPECT_EQ(k_no_series, got.back().series_no);
    // Zero status means the read reported no error.
    EXPECT_EQ(0, status_);
  }
}

// Exact equality holds only if the reader forms the same single-precision products. The volatile
// factor keeps these products from being folded at compile time.
TEST_F(TrrwRead, HundredthsAreSinglePrecisionProducts) {
  // 0.01f times 7 and 0.1f times that, each rounded to single precision.
  const std::vector<Series> got = read_all(lines(
      {data_line("A", 1990, {7, 999}), data_line("B", 1990, {7, -9999})}));
  // Two series and the end entry.
  ASSERT_EQ(3u, got.size());
  const float hundredth = 0.01f;
  const float tenth = 0.1f;
  const volatile float seven = 7.0f;
  EXPECT_EQ(seven * hundredth, got[0].values[0]);
  EXPECT_EQ((seven * hundredth) * tenth, got[1].values[0]);
}

// Calls trrw_read directly on unit 19 with one buffer. The series numbers run 1, then -999 at the
// end; after the rewind, they run 1 and -999 again.
TEST_F(TrrwRead, SeriesCounterStartsAgainAfterTheEnd) {
  put(dir_ / "in.dat", lines({data_line("A", 1990, {1, 999})}));
  std::istringstream console_in;
  const Flavor flavor = colreformat_flavor();
  io::Runtime runtime(flavor.io, console_in, console_, errors_);
  ReaderContext context(runtime, flavor.format);
  ASSERT_TRUE(runtime.open_unit(19, (dir_ / "in.dat").string(), "OLD", "READ"));
  SeriesBuffer buffer;
  const int expected_series_no[] = {1, -999, 1, -999};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    if (i == 2) {
      ASSERT_TRUE(runtime.rewind_unit(19));
    }
    trrw_read(context, buffer.id, buffer.first_year, buffer.count,
              buffer.values, buffer.series_no, 19, 0);
    EXPECT_EQ(expected_series_no[i], buffer.series_no);
  }
  EXPECT_TRUE(runtime.close_all_units());
}

// Text lines go to two places: echo_ with a label line and a blank line, and console_ with the
// label on a line of its own. A text line between two data lines of a series does not break it:
// count is still 6.
TEST_F(TrrwRead, TextLinesAreEchoedToFileAndConsole) {
  const std::string title = "Site 12, yearly data";
  const std::string inner = "  a remark";
  const std::vector<Series> got =
      read_all(lines({title, data_line("A", 1995, {1, 2, 3, 4, 5}), inner,
                      data_line("A", 2000, {6, 999})}));
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(6, got[0].count);
  // Echoes pad the text to 80 columns. A 20-character title gets 60 blanks.
  const std::string padded_title = title + std::string(80 - title.size(), ' ');
  const std::string padded_inner = inner + std::string(80 - inner.size(), ' ');
  EXPECT_EQ("\r\n         title of data: " + padded_title + "\r\n\r\n" +
                "\r\n         title of data: " + padded_inner + "\r\n\r\n",
            echo_);
  EXPECT_EQ("\r\ntitle of data:\r\n" + padded_title + "\r\n" +
                "\r\ntitle of data:\r\n" + padded_inner + "\r\n",
            console_.str());
  EXPECT_EQ("", errors_.str());
}

TEST_F(TrrwRead, EchoLineEndsFollowTheFlavour) {
  // Letters in columns 9-72 make a text line.
  const std::string text = "a remark on the site";
  read_all(lines({text, data_line("A", 1990, {1, 999})}), 20, mac_flavor());
  const std::string padded = text + std::string(80 - text.size(), ' ');
  // The mac flavour ends echoed lines with LF where colreformat uses CR LF.
  EXPECT_EQ("\n         title of data: " + padded + "\n\n", echo_);
  EXPECT_EQ("\ntitle of data:\n" + padded + "\n", console_.str());
}

// Each line starts with letters, so each is read as a text line.
std::string text_lines(int how_many) {
  std::string text;
  for (int i = 1; i <= how_many; ++i) {
    text += "this is remark " + std::to_string(i) + "\n";
  }
  return text;
}

// The limit of 25 counts text lines per call, so 25 before each of two series is accepted.
TEST_F(TrrwRead, TwentyFiveTextLinesPerCallAreAccepted) {
  const std::string series = lines({data_line("A", 1990, {1, 999})});
  const std::vector<Series> got =
      read_all(text_lines(25) + series + text_lines(25) + series);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(1, got[1].count);
  EXPECT_EQ(0, status_);
  EXPECT_EQ("", errors_.str());
}

// Past the limit, reading stops without even the end entry, with status 1 and the message on the
// error stream.
TEST_F(TrrwRead, TwentySixthTextLineStopsTheRun) {
  const std::vector<Series> got =
      read_all(text_lines(26) + lines({data_line("A", 1990, {1, 999})}));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(1, status_);
  EXPECT_EQ("sbr trrw:  over 25 text lines\n", errors_.str());
  // The 26th line is not echoed.
  EXPECT_EQ(std::string::npos, console_.str().find("remark 26"));
  EXPECT_NE(std::string::npos, console_.str().find("remark 25"));
}

// Thirty blank lines after 25 text lines stay within the limit, because blanks are not counted.
TEST_F(TrrwRead, BlankLinesDoNotCountAsTextLines) {
  std::string file = text_lines(25);
  for (int i = 0; i < 30; ++i) {
    file += "\n";
  }
  const std::vector<Series> got =
      read_all(file + lines({data_line("A", 1990, {1, 999})}));
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(0, status_);
}

// 501 lines of ten values from year 1000, then three values from 6010. The count is 501 × 10 + 3 =
// 5013. Only index 4999, the 5000th value, is checked as stored.
TEST_F(TrrwRead, ValuesPastTheBufferAreCountedNotStored) {
  // 5003 values: 501 lines of ten, then the end marker.
  std::string file;
  for (int line = 0; line < 501; ++line) {
    file += lines(
        {data_line("LONG", 1000 + 10 * line, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1})});
  }
  file += lines({data_line("LONG", 6010, {2, 2, 2, 999})});
  file += lines({data_line("NEXT", 1990, {3, 999})});
  const std::vector<Series> got = read_all(file);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(5013, got[0].count);
  EXPECT_FLOAT_EQ(0.01f, got[0].values[4999]);
  // The next series still starts at its own line after the long one.
  EXPECT_EQ("NEXT    ", got[1].id);
}

// One write case: the series given to trrw_write and the expected text of the file.
struct WriteCase {
  const char* name;
  int first_year;
  std::vector<float> values;
  std::string file;  // LF shown; written with CR LF
};

const std::vector<WriteCase>& write_cases() {
  static const std::vector<WriteCase> cases = {
      {"15 values from 1985 end on a line of their own",
       1985,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       "SITE   11985  1000  2000  3000  4000  5000\n"
       "SITE   11990  6000  7000  8000  9000 10000 11000 12000 13000 14000 "
       "15000\n"
       "SITE   12000 -9999\n"},
      {"14 values from 1985 end after the last value",
       1985,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       "SITE   11985  1000  2000  3000  4000  5000\n"
       "SITE   11990  6000  7000  8000  9000 10000 11000 12000 13000 14000 "
       "-9999\n"},
      {"halves round away from zero",
       1999,
       {0.0625f, -0.0625f, 0.3125f, -0.3125f, 0.0005f},
       "SITE   11999    63\n"
       "SITE   12000   -63   313  -313     1 -9999\n"},
      {"missing values do not fit their fields",
       -3,
       {-999.9f, 123.456f},
       "SITE   1  -3******123456 -9999\n"},
      {"no values write nothing", 1985, {}, ""},
  };
  return cases;
}

class TrrwWrite : public ReaderTest {};

// The runtime lives in the inner block, so all units are closed before the file is read back.
TEST_F(TrrwWrite, Lines) {
  for (const WriteCase& c : write_cases()) {
    SCOPED_TRACE(c.name);
    std::istringstream console_in;
    const Flavor flavor = colreformat_flavor();
    {
      io::Runtime runtime(flavor.io, console_in, console_, errors_);
      ReaderContext context(runtime, flavor.format);
      // Removing the file first leaves it holding only this case's output.
      fs::remove(dir_ / "out");
      ASSERT_TRUE(runtime.open_unit(21, (dir_ / "out").string(), "UNKNOWN"));
      // The identifier as the expected lines show it: SITE, three blanks, 1.
      SeriesId id{'S', 'I', 'T', 'E', ' ', ' ', ' ', '1'};
      std::int32_t first_year = c.first_year;
      std::int32_t count = static_cast<std::int32_t>(c.values.size());
      std::vector<float> values = c.values;
      trrw_write(context, id, first_year, count, values, 21);
      ASSERT_TRUE(runtime.close_all_units());
    }
    // Each LF in the table becomes CR LF, the line end this flavour writes.
    std::string expected;
    for (char ch : c.file) {
      expected += ch == '\n' ? "\r\n" : std::string(1, ch);
    }
    EXPECT_EQ(expected, slurp(dir_ / "out"));
  }
}

}  // namespace
}  // namespace reformat
