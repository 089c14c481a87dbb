// The reading by line, rule by rule: the CSV file a run over files writes
// with --csv --by-line, and the lines of --check --by-line, each file with
// LF and with CR LF line ends, and the check with either data-line reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "reader_fixture.h"
#include "reformat/check.h"
#include "reformat/run.h"
#include "support/files.h"

namespace reformat {
namespace {

// 20 text lines after a series without a marker, 20 more inside the next:
// more than 25 since the first series began, fewer since it ended.
std::vector<std::string> text_count_file() {
  std::vector<std::string> file = {
      "A       1950   100   110   120   130   140   150   160   170   180   "
      "190"};
  for (int i = 1; i <= 20; ++i) {
    file.push_back("remarks: line " + std::to_string(i));
  }
  file.push_back("B       1960  2000  2100  2200");
  for (int i = 1; i <= 20; ++i) {
    file.push_back("within: line " + std::to_string(i));
  }
  file.push_back("B       1963   100   999");
  return file;
}

// One input file with the CSV a run must write for it and the report the check must give, both
// read by line.
struct Rule {
  // The label SCOPED_TRACE shows when an expectation fails.
  const char* name;
  // The lines carry no line ends. EachRule adds LF or CR LF through joined.
  std::vector<std::string> file;
  // These are the lines of in.csv: a header of "year" and one column per kept series, then one row
  // per year. A year a series lacks is left blank, as in "1960,,2.0000".
  std::vector<std::string> csv;
  std::vector<std::string> check;  // "in.dat" as the file's name
};

// In the first rule, the '-' before 2649 counts as the year's sign, and the 999 marks hundredths,
// so 100 and 110 become 1.0000 and 1.1000 for -2649 and -2648. In the unit rule, U1 has no marker
// and takes thousandths from U2's -9999, so 100 becomes 0.1000. U3 has no later marker and takes
// the last one before it, so 300 becomes 0.3000.
const Rule k_rules[] = {
    {"identifier and year: '-' in column 8 is the year's sign",
     {"SS004B -2649   100   110   999"},
     {"year,SS004B", "-2649,1.0000", "-2648,1.1000"},
     {"in.dat:1: note: read by line: series 'SS004B  ' starts in -2649 "
      "[sign-lost]",
      "in.dat: 1 series, -2649 to -2648; 0 warnings, 0 errors, 1 note"}},
    {"a series ends before a line that names another identifier",
     {"A       1950   100   110   120   130   140   150   160   170   180   "
      "190",
      "B       1960  2000  2100  2200 -9999"},
     {"year,A,B", "1950,0.1000,", "1951,0.1100,", "1952,0.1200,",
      "1953,0.1300,", "1954,0.1400,", "1955,0.1500,", "1956,0.1600,",
      "1957,0.1700,", "1958,0.1800,", "1959,0.1900,", "1960,,2.0000",
      "1961,,2.1000", "1962,,2.2000"},
     {"in.dat:2: note: read by line: series 'A       ' from line 1 ends before "
      "this line, which names 'B       '; without an end marker it is read in "
      "thousandths, the unit of the next end marker [runs-on]",
      "in.dat: 2 series, 1950 to 1962; 0 warnings, 0 errors, 1 note"}},
    {"a later line placed by its own year",
     {"Y       1955   100   110   120   130   140",
      "Y       1970   200   210   999"},
     {"year,Y", "1955,1.0000", "1956,1.1000", "1957,1.2000", "1958,1.3000",
      "1959,1.4000", "1960,", "1961,", "1962,", "1963,", "1964,", "1965,",
      "1966,", "1967,", "1968,", "1969,", "1970,2.0000", "1971,2.1000"},
     {"in.dat:2: note: read by line: series 'Y       ' from line 1 goes on "
      "here from 1970, as the line says [year-jump]",
      "in.dat: 1 series, 1955 to 1971; 0 warnings, 0 errors, 1 note"}},
    {"a first line's values past its decade",
     {"V       1955   100   110   120   130   140   150   160   170   180   "
      "190",
      "V       1965   200   999"},
     {"year,V", "1955,1.0000", "1956,1.1000", "1957,1.2000", "1958,1.3000",
      "1959,1.4000", "1960,1.5000", "1961,1.6000", "1962,1.7000", "1963,1.8000",
      "1964,1.9000", "1965,2.0000"},
     {"in.dat:1: note: read by line: series 'V       ' from line 1 takes the "
      "values after its first line's decade from this line too, for 1960 to "
      "1964 [values-skipped]",
      "in.dat:2: note: read by line: series 'V       ' from line 1 goes on "
      "here from 1965, as the line says [year-jump]",
      "in.dat: 1 series, 1955 to 1965; 0 warnings, 0 errors, 2 notes"}},
    {"blank fields among the values are missing, blanks after them no values",
     {"K       1950   100         120                     160",
      "K       1960   200   999"},
     {"year,K", "1950,1.0000", "1951,", "1952,1.2000", "1953,", "1954,",
      "1955,", "1956,1.6000", "1957,", "1958,", "1959,", "1960,2.0000"},
     {"in.dat:1: note: read by line: the blank fields of series 'K       ' "
      "from line 1 here are missing values, for 1951 and 1953 to 1955 "
      "[blank-as-zero]",
      "in.dat: 1 series, 1950 to 1960; 0 warnings, 0 errors, 1 note"}},
    {"a 999 with values after it, in a series that ends with -9999, is a value",
     {"20A     1920  1334  1071  1075   967   783  1138   999  1178   955   "
      "805",
      "20A     1930  1012   998 -9999"},
     {"year,20A", "1920,1.3340", "1921,1.0710", "1922,1.0750", "1923,0.9670",
      "1924,0.7830", "1925,1.1380", "1926,0.9990", "1927,1.1780", "1928,0.9550",
      "1929,0.8050", "1930,1.0120", "1931,0.9980"},
     {"in.dat:1: note: read by line: the 999 in field 7 (1926) of series '20A  "
      "   ' from line 1 is a value, 0.999, as the series ends with -9999 "
      "[early-end]",
      "in.dat: 1 series, 1920 to 1931; 0 warnings, 0 errors, 1 note"}},
    {"a 999 stays the marker when the series does not end with -9999; the rest "
     "is a piece",
     {"H       1920   134   171   999   178   955",
      "H       1930   112   998   999"},
     {"year,H", "1920,1.3400", "1921,1.7100", "1922,", "1923,", "1924,",
      "1925,", "1926,", "1927,", "1928,", "1929,", "1930,1.1200",
      "1931,9.9800"},
     {"in.dat:1: warning: the 999 in field 3 (1922) ends series 'H       ' "
      "from line 1 although more of it follows: read by line, it stays the end "
      "marker, as the series read on past it does not end with -9999; the "
      "series is read in hundredths, and the values after it on this line are "
      "not read [early-end]",
      "in.dat:2: note: read by line: series 'H       ' from line 2 joins the "
      "column of the series from line 1, as another piece of one sample "
      "[duplicate-id]",
      "in.dat: 1 series, 1920 to 1931; 1 warning, 0 errors, 1 note"}},
    {"a 999 at a line's end, the next line from the year after, -9999 at the "
     "end",
     {"E       1950   100   110   120   130   140   150   160   170   180   "
      "999",
      "E       1960  1100  1200 -9999"},
     {"year,E", "1950,0.1000", "1951,0.1100", "1952,0.1200", "1953,0.1300",
      "1954,0.1400", "1955,0.1500", "1956,0.1600", "1957,0.1700", "1958,0.1800",
      "1959,0.9990", "1960,1.1000", "1961,1.2000"},
     {"in.dat:1: note: read by line: the 999 in field 10 (1959) of series 'E   "
      "    ' from line 1 is a value, 0.999, as the series ends with -9999 "
      "[early-end]",
      "in.dat: 1 series, 1950 to 1961; 0 warnings, 0 errors, 1 note"}},
    {"a series without a marker in the unit of the next marker, else the last "
     "before",
     {"U1      1950   100   110", "U2      1950  1000  2000 -9999",
      "U3      1950   300"},
     {"year,U1,U2,U3", "1950,0.1000,1.0000,0.3000", "1951,0.1100,2.0000,"},
     {"in.dat:2: note: read by line: series 'U1      ' from line 1 ends before "
      "this line, which names 'U2      '; without an end marker it is read in "
      "thousandths, the unit of the next end marker [runs-on]",
      "in.dat:3: note: read by line: series 'U3      ' from line 3 has no end "
      "marker before the end of the file; it is kept, in thousandths, the unit "
      "of the last end marker before it [lost-at-end]",
      "in.dat: 3 series, 1950 to 1951; 0 warnings, 0 errors, 2 notes"}},
    {"pieces join the first column none of whose years they give again",
     {"P       1950   100   110   999", "P       1960   200   210   999",
      "P       1961   300   999"},
     {"year,P,P", "1950,1.0000,", "1951,1.1000,", "1952,,", "1953,,", "1954,,",
      "1955,,", "1956,,", "1957,,", "1958,,", "1959,,", "1960,2.0000,",
      "1961,2.1000,3.0000"},
     {"in.dat:2: note: read by line: series 'P       ' from line 2 joins the "
      "column of the series from line 1, as another piece of one sample "
      "[duplicate-id]",
      "in.dat:3: warning: series 'P       ' has the identifier of the series "
      "from line 1 and gives years that it gives too: the column file has two "
      "columns headed 'P       ' [duplicate-id]",
      "in.dat: 2 series, 1950 to 1961; 1 warning, 0 errors, 1 note"}},
    {"a line with no value and no marker makes no column",
     {"SITE01", "SITE01011950   100   110   999"},
     {"year,SITE0101", "1950,1.0000", "1951,1.1000"},
     {"in.dat:1: note: read by line: series 'SITE01  ' from line 1 holds no "
      "value and no end marker: it makes no column [blank-as-zero]",
      "in.dat: 1 series, 1950 to 1951; 0 warnings, 0 errors, 1 note"}},
    {"a year given again takes the later line's value",
     {"G       1950   100   110   120   130   140   150   160   170   180   "
      "190",
      "G       1955   500   510   999"},
     {"year,G", "1950,1.0000", "1951,1.1000", "1952,1.2000", "1953,1.3000",
      "1954,1.4000", "1955,5.0000", "1956,5.1000", "1957,1.7000", "1958,1.8000",
      "1959,1.9000"},
     {"in.dat:2: warning: series 'G       ' from line 1 gives years already "
      "given here (1955 to 1956): read by line, this line's values take their "
      "place [year-jump]",
      "in.dat: 1 series, 1950 to 1959; 1 warning, 0 errors, 0 notes"}},
    {"the count of text lines starts again where a series ends by identifier",
     text_count_file(),
     {"year,A,B", "1950,1.0000,", "1951,1.1000,", "1952,1.2000,",
      "1953,1.3000,", "1954,1.4000,", "1955,1.5000,", "1956,1.6000,",
      "1957,1.7000,", "1958,1.8000,", "1959,1.9000,", "1960,,20.0000",
      "1961,,21.0000", "1962,,22.0000", "1963,,1.0000"},
     {"in.dat:22: note: read by line: series 'A       ' from line 1 ends "
      "before this line, which names 'B       '; without an end marker it is "
      "read in hundredths, the unit of the next end marker [runs-on]",
      "in.dat:23: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:24: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:25: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:26: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:27: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:28: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:29: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:30: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:31: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:32: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:33: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:34: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:35: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:36: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:37: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:38: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:39: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:40: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:41: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:42: warning: text line inside series 'B       ' from line 22: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:43: note: read by line: series 'B       ' from line 22 goes on "
      "here from 1963, as the line says [year-jump]",
      "in.dat: 2 series, 1950 to 1963; 20 warnings, 0 errors, 2 notes"}},
};

// Appends the end after every line, the last one included, so {"a","b"} with "\r\n" gives
// "a\r\nb\r\n" and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& all, const char* end) {
  std::string text;
  for (const std::string& line : all) {
    text += line + end;
  }
  return text;
}

// Adds nothing to ReaderTest. It gives these tests their own name while using the fixture's dir_
// and put.
class ByLine : public ReaderTest {};

// Every rule runs with both line ends, and each time both the CSV run and the check must match.
TEST_F(ByLine, EachRule) {
  for (const Rule& rule : k_rules) {
    for (const char* line_end : {"\n", "\r\n"}) {
      // The trace names the rule and the line end, so a failure shows which of the two passes
      // broke.
      SCOPED_TRACE(std::string(rule.name) +
                   (line_end[0] == '\r' ? ", CR LF" : ", LF"));
      // Each pass overwrites in.dat, so no rule sees another rule's lines.
      put(dir_ / "in.dat", joined(rule.file, line_end));
      // The run is handed the bare name "in.dat" and in.csv is read back by the bare name. Both
      // resolve through the current directory, so it moves to dir_ for the pass.
      const fs::path home = fs::current_path();
      fs::current_path(dir_);
      RunOptions options;
      options.csv = true;
      options.by_line = true;
      std::ostringstream out;
      std::ostringstream err;
      const std::vector<std::string> files = {"in.dat"};
      // The run must succeed with nothing on err, even for rules whose check gives a warning, such
      // as the 999 that stays the marker.
      EXPECT_EQ(0, run_files(mac_flavor(), options, files, out, err));
      EXPECT_EQ("", err.str());
      // The CSV is compared whole and always with LF ends, whichever line end in.dat used.
      EXPECT_EQ(joined(rule.csv, "\n"), test_support::slurp("in.csv"));
      // The same report is expected from the fast data-line reader and from the other one.
      for (const bool fast : {true, false}) {
        CheckOptions check;
        check.fast_data_lines = fast;
        check.by_line = true;
        EXPECT_EQ(
            joined(rule.check, "\n"),
            report_text("in.dat", check_file(mac_flavor(), "in.dat", check)));
      }
      // The EXPECTs above do not leave the loop, so each pass puts the directory back before the
      // next rule.
      fs::current_path(home);
    }
  }
}

}  // namespace
}  // namespace reformat
