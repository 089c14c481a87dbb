/*
 * Tests check_file and check_files, which read a data file and report each finding as a line
 * tagged with its kind, then a summary of the series, their years and the counts. k_cases holds
 * whole files as lists of lines with the report expected for each. Findings feeds every case
 * through CheckFile with LF and CR LF ends and with both data-line readers, and all four readings
 * must give the same text. Further tests cover a file whose lines end in CR alone, unreadable
 * paths with the exit status and each flavour's wording, and a named pipe. The fixture's check
 * moves into dir_, so each report names the file simply in.dat.
 */
#include "reformat/check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reader_fixture.h"

namespace reformat {
namespace {

// Names the role this line plays in the cases. The expected findings treat the line with_hash
// returns as one with '#' in column 80, which opens a compact series.
std::string with_hash_in_80(std::string line) { return with_hash(line); }

// n text lines that no internal read takes for data.
std::vector<std::string> remarks(int n, const std::string& word = "remark") {
  std::vector<std::string> all;
  for (int i = 1; i <= n; ++i) {
    all.push_back(word + " number " + std::to_string(i));
  }
  return all;
}

// n series of one value each, with identifiers of their own.
std::vector<std::string> many_series(int n) {
  // i % 100 keeps each value under three digits; S100 gets 0. The 999 ends each series on its one
  // line, so n lines make n series. The too-many-series case puts two L lines after 1000 of them,
  // for 1002 series, and that error must come before the span error for -400 to 5000.
  std::vector<std::string> all;
  for (int i = 1; i <= n; ++i) {
    all.push_back(data_line("S" + std::to_string(i), 1950, {i % 100, 999}));
  }
  return all;
}

// a is taken by value, so the left list is copied and extended. This lets a case chain
// remarks(...) + {...} + remarks(...) inside the table's initialiser.
std::vector<std::string> operator+(std::vector<std::string> a,
                                   const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A line end follows every line, the last included. An empty list gives an empty file, which the
// "empty file" case reports as no series.
std::string joined(const std::vector<std::string>& all, const char* end) {
  std::string text;
  for (const std::string& line : all) {
    text += line + end;
  }
  return text;
}

// One file and its full expected report. name labels the case in SCOPED_TRACE.
struct CheckCase {
  const char* name;
  std::vector<std::string> file;      // its lines
  std::vector<std::string> expected;  // the report, "in.dat" as its name
};

// Used by the marker-skipped case. The 999 in field 6 of the 1955 line is not read, so BBB is
// still open when the file ends. It is dropped, and the summary says no series.
const std::string k_no_marker_then_lost =
    "in.dat:1: warning: series 'BBB     ' has no end marker before the end "
    "of the file: a run drops it [lost-at-end]";

// Each file is read with LF and again with CR LF line ends: a line with a
// CR takes another reading path.
const CheckCase k_cases[] = {
    {"no findings",
     {"Yearly data of site 1, in hundredths", data_line("A1", 1948, {120, 135}),
      data_line("A1", 1950, {110, 999}),
      data_line("B1", 1950, {100, 200, 999})},
     {"in.dat: 2 series, 1948 to 1951; 0 warnings, 0 errors, 0 notes"}},
    {"empty file", {}, {"in.dat: no series; 0 warnings, 0 errors, 0 notes"}},
    {"series without values",
     {data_line("Z", 1950, {999})},
     {"in.dat: 1 series, no values; 0 warnings, 0 errors, 0 notes"}},
    {"runs-on, once per series",
     {data_line("ABC01A", 1950,
                {100, 110, 120, 130, 140, 150, 160, 170, 180, 190}),
      data_line("ABC02A", 1960, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      data_line("ABC03A", 1970, {1, 999})},
     {"in.dat:2: warning: series 'ABC01A  ' from line 1 runs on into a line "
      "that names 'ABC02A  ': its end marker is missing or misplaced, so both "
      "are read as one series [runs-on]",
      "in.dat: 1 series, 1950 to 1970; 1 warning, 0 errors, 0 notes"}},
    {"year-jump, once per series",
     {data_line("Y", 1955, {1, 2, 3, 4, 5}),
      data_line("Y", 1970, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      data_line("Y", 1990, {1, 999})},
     {"in.dat:2: warning: series 'Y       ' from line 1 goes on here with "
      "year 1970, but its values reach 1960: a run does not read the year and "
      "places these values from 1960 on [year-jump]",
      "in.dat: 1 series, 1955 to 1970; 1 warning, 0 errors, 0 notes"}},
    {"marker-skipped past the fields a 1955 line holds",
     {"BBB     1955   300   310   320   330   340   999"},
     {"in.dat:1: warning: series 'BBB     ' from 1955 takes 5 values from "
      "this line; the end marker 999 in field 6 is not read, so the series "
      "runs on into the lines after it [marker-skipped]",
      k_no_marker_then_lost,
      "in.dat: no series; 2 warnings, 0 errors, 0 notes"}},
    {"a marker in field 11 - s(year) itself",
     {"BBB     1955   300   310   320   330 -9999"},
     {"in.dat: 1 series, 1955 to 1958; 0 warnings, 0 errors, 0 notes"}},
    {"lost-at-end, and the blank fields of the series dropped",
     {data_line("A", 1950, {1, 999}), data_line("BBB", 1950, {1, 2})},
     {"in.dat:2: warning: series 'BBB     ' from line 2 has blank value "
      "fields here: a run stores a zero value for 1952 to 1959 "
      "[blank-as-zero]",
      "in.dat:2: warning: series 'BBB     ' has no end marker before the end "
      "of the file: a run drops it [lost-at-end]",
      "in.dat: 1 series, 1950 to 1950; 2 warnings, 0 errors, 0 notes"}},
    {"early-end: values follow the 999 on its line",
     {data_line("20A", 1910,
                {1210, 1180, 26138, 1300, 1120, 1090, 1170, 1200, 1230, 1190}),
      data_line("20A", 1920,
                {1334, 1071, 1075, 967, 783, 1138, 999, 1178, 955, 805}),
      data_line("20A", 1930, {1012, 998, -9999})},
     {"in.dat:1: warning: series '20A     ' holds 261.3800, too wide for the "
      "column file's 7 characters: it shows as asterisks, like a missing "
      "value [wide-value]",
      "in.dat:2: warning: series '20A     ' from line 1 ends at the 999 in "
      "field 7 (1926), though values follow it on this line: a run ends the "
      "series there, drops the 3 values after it, reads the series in "
      "hundredths and starts a new series '20A     ' at line 3 [early-end]",
      "in.dat:3: warning: series '20A     ' has the identifier of the series "
      "from line 1: the column file has two columns headed '20A     ' "
      "[duplicate-id]",
      "in.dat:3: note: series '20A     ' ends with -9999 (thousandths), the "
      "series before it with 999 (hundredths): a run reads each in its own "
      "unit [mixed-markers]",
      "in.dat: 2 series, 1910 to 1931; 3 warnings, 0 errors, 1 note"}},
    {"early-end: the next line goes on from the year after the 999",
     {data_line("X", 1950, {100, 110, 120, 130, 140, 150, 160, 170, 180, 999}),
      data_line("X", 1960, {100, 110, -9999}),
      data_line("Y", 1950, {100, 110, 120, 130, 140, 150, 160, 170, 180, 999}),
      data_line("Y", 1970, {100, 999})},
     {"in.dat:1: warning: series 'X       ' from line 1 ends at the 999 in "
      "field 10 (1959), though line 2 goes on with 'X       ' from 1960: a "
      "run ends the series there, reads the series in hundredths and starts a "
      "new series 'X       ' at line 2 [early-end]",
      "in.dat:2: warning: series 'X       ' has the identifier of the series "
      "from line 1: the column file has two columns headed 'X       ' "
      "[duplicate-id]",
      "in.dat:2: note: series 'X       ' ends with -9999 (thousandths), the "
      "series before it with 999 (hundredths): a run reads each in its own "
      "unit [mixed-markers]",
      // 1959 then 1970: the 999 ends Y where it belongs.
      "in.dat:4: warning: series 'Y       ' has the identifier of the series "
      "from line 3: the column file has two columns headed 'Y       ' "
      "[duplicate-id]",
      "in.dat: 4 series, 1950 to 1970; 3 warnings, 0 errors, 1 note"}},
    {"early-end: a value after the 999 on the last line",
     {data_line("Z", 1950, {100, 999, 120})},
     {"in.dat:1: warning: series 'Z       ' from line 1 ends at the 999 in "
      "field 2 (1951), though a value follows it on this line: a run ends the "
      "series there, drops the value after it and reads the series in "
      "hundredths [early-end]",
      "in.dat: 1 series, 1950 to 1950; 1 warning, 0 errors, 0 notes"}},
    // What the reading by line reads on past: a value past the fields a
    // first line takes, and a next line without an identifier.
    {"early-end: a value after the 999 past the fields its line takes",
     {"A       1955     1     2     3     4   999     7",
      "        1970   100 -9999"},
     {"in.dat:1: warning: series 'A       ' from line 1 ends at the 999 in "
      "field 5 (1959), though a value follows it on this line: a run ends the "
      "series there, drops the value after it, reads the series in "
      "hundredths and starts a new series '        ' at line 2 [early-end]",
      "in.dat:2: note: series '        ' ends with -9999 (thousandths), the "
      "series before it with 999 (hundredths): a run reads each in its own "
      "unit [mixed-markers]",
      "in.dat: 2 series, 1955 to 1970; 1 warning, 0 errors, 1 note"}},
    {"early-end: the line's last value, a next line without identifier",
     {"B       1950     1     2   999", "        1953   100 -9999",
      data_line("C", 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 999}),
      "        1960   100 -9999"},
     {"in.dat:1: warning: series 'B       ' from line 1 ends at the 999 in "
      "field 3 (1952), though line 2 goes on with '        ' from 1953: a run "
      "ends the series there, reads the series in hundredths and starts a "
      "new series '        ' at line 2 [early-end]",
      "in.dat:2: note: series '        ' ends with -9999 (thousandths), the "
      "series before it with 999 (hundredths): a run reads each in its own "
      "unit [mixed-markers]",
      "in.dat:3: warning: series 'C       ' from line 3 ends at the 999 in "
      "field 10 (1959), though line 4 goes on with '        ' from 1960: a "
      "run ends the series there, reads the series in hundredths and starts a "
      "new series '        ' at line 4 [early-end]",
      "in.dat:4: warning: series '        ' has the identifier of the series "
      "from line 2: the column file has two columns headed '        ' "
      "[duplicate-id]",
      "in.dat: 4 series, 1950 to 1960; 3 warnings, 0 errors, 1 note"}},
    {"blank-as-zero: once per series, at its first blank field",
     {data_line("B", 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      data_line("B", 1960, {1, 2, 3, 4, 5}),
      "B       1970     1           3           5     6   999",
      "C       1953     1           3"},
     {"in.dat:2: warning: series 'B       ' from line 1 has blank value "
      "fields here: a run stores a zero value for 1965 to 1969 "
      "[blank-as-zero]",
      "in.dat:4: warning: series 'C       ' from line 4 has blank value "
      "fields here: a run stores a zero value for 1954 and 1956 to 1959 "
      "[blank-as-zero]",
      "in.dat:4: warning: series 'C       ' has no end marker before the end "
      "of the file: a run drops it [lost-at-end]",
      "in.dat: 1 series, 1950 to 1975; 3 warnings, 0 errors, 0 notes"}},
    {"blank-as-zero: a header line read as data",
     {"SITE01", data_line("SITE01", 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      data_line("SITE01", 1960, {1, 999})},
     {"in.dat:1: warning: series 'SITE01  ' from line 1 has blank value "
      "fields here: a run stores a zero value for 0 to 9 [blank-as-zero]",
      "in.dat:2: warning: series 'SITE01  ' from line 1 goes on here with "
      "year 1950, but its values reach 10: a run does not read the year and "
      "places these values from 10 on [year-jump]",
      "in.dat: 1 series, 0 to 20; 2 warnings, 0 errors, 0 notes"}},
    {"values-skipped after the fields a 1955 line takes",
     {data_line("V", 1955, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      data_line("V", 1960, {1, 999}),
      "BBB     1955   300   310   320   330   340   350         360   999"},
     {"in.dat:1: warning: series 'V       ' from 1955 takes 5 values from "
      "this line; the values after them (6, 7, 8, 9 and 10, for 1960 to "
      "1964) are not read [values-skipped]",
      "in.dat:3: warning: series 'BBB     ' from 1955 takes 5 values from "
      "this line; the values after them (350 and 360, for 1960 and 1962) are "
      "not read [values-skipped]",
      "in.dat:3: warning: series 'BBB     ' from 1955 takes 5 values from "
      "this line; the end marker 999 in field 9 is not read, so the series "
      "runs on into the lines after it [marker-skipped]",
      "in.dat:3: warning: series 'BBB     ' has no end marker before the end "
      "of the file: a run drops it [lost-at-end]",
      "in.dat: 1 series, 1955 to 1960; 4 warnings, 0 errors, 0 notes"}},
    {"a Ctrl-Z line at the end is no lost series",
     {data_line("A", 1950, {1, 999}), "\x1a"},
     {"in.dat:2: note: a line of Ctrl-Z, the old end-of-file mark: a run "
      "reads nothing from it [end-of-file-mark]",
      "in.dat: 1 series, 1950 to 1950; 0 warnings, 0 errors, 1 note"}},
    {"text-in-series, every one",
     {data_line("T", 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      "a remark within the series", "another remark",
      data_line("T", 1960, {1, 999})},
     {"in.dat:2: warning: text line inside series 'T       ' from line 1: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:3: warning: text line inside series 'T       ' from line 1: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat: 1 series, 1950 to 1960; 2 warnings, 0 errors, 0 notes"}},
    {"sign-lost",
     {"SS004B -2640   100   999"},
     {"in.dat:1: warning: series 'SS004B -' has '-' in column 8 and its year "
      "from column 9: a run reads year 2640, and the '-' stays in the "
      "identifier [sign-lost]",
      "in.dat: 1 series, 2640 to 2640; 1 warning, 0 errors, 0 notes"}},
    {"duplicate-id at the later series",
     {data_line("D", 1950, {1, 999}), data_line("E", 1950, {1, 999}),
      data_line("D", 1950, {2, 999}), data_line("D", 1950, {3, 999})},
     {"in.dat:3: warning: series 'D       ' has the identifier of the series "
      "from line 1: the column file has two columns headed 'D       ' "
      "[duplicate-id]",
      "in.dat:4: warning: series 'D       ' has the identifier of the series "
      "from line 1: the column file has two columns headed 'D       ' "
      "[duplicate-id]",
      "in.dat: 4 series, 1950 to 1950; 2 warnings, 0 errors, 0 notes"}},
    {"wide-value at the line of the first, in the series' own unit",
     {data_line("W1", 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      data_line("W1", 1960, {9999, 10000, 20000, 999}),
      data_line("W2", 1950, {99999, -9999}),
      data_line("W3", 1950, {100000, -9999})},
     {"in.dat:2: warning: series 'W1      ' holds 100.0000, too wide for the "
      "column file's 7 characters: it shows as asterisks, like a missing "
      "value [wide-value]",
      "in.dat:3: note: series 'W2      ' ends with -9999 (thousandths), the "
      "series before it with 999 (hundredths): a run reads each in its own "
      "unit [mixed-markers]",
      "in.dat:4: warning: series 'W3      ' holds 100.0000, too wide for the "
      "column file's 7 characters: it shows as asterisks, like a missing "
      "value [wide-value]",
      "in.dat: 3 series, 1950 to 1962; 2 warnings, 0 errors, 1 note"}},
    {"25 text lines are accepted",
     remarks(25) + std::vector<std::string>{data_line("A", 1950, {1, 999})},
     {"in.dat: 1 series, 1950 to 1950; 0 warnings, 0 errors, 0 notes"}},
    {"the 26th text line stops the reading",
     remarks(26) + std::vector<std::string>{data_line("A", 1950, {1, 999})},
     {"in.dat:26: error: the 26th text line since the start of the file: a "
      "run stops here (\"sbr trrw:  over 25 text lines\") "
      "[too-many-text-lines]",
      "in.dat: no series; 0 warnings, 1 error, 0 notes"}},
    {"data lines do not reset the count of text lines",
     remarks(20) +
         std::vector<std::string>{
             data_line("A", 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})} +
         remarks(6, "within") +
         std::vector<std::string>{data_line("A", 1960, {1, 999})},
     {"in.dat:22: warning: text line inside series 'A       ' from line 21: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:23: warning: text line inside series 'A       ' from line 21: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:24: warning: text line inside series 'A       ' from line 21: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:25: warning: text line inside series 'A       ' from line 21: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:26: warning: text line inside series 'A       ' from line 21: a "
      "run skips it, and any values on it are not read [text-in-series]",
      "in.dat:27: error: the 26th text line since the start of the file, "
      "within series 'A       ' from line 21: a run stops here (\"sbr trrw:  "
      "over 25 text lines\") [too-many-text-lines]",
      "in.dat: no series; 5 warnings, 1 error, 0 notes"}},
    {"text after the last series counts too",
     std::vector<std::string>{data_line("A", 1950, {1, 999})} +
         remarks(26, "after"),
     {"in.dat:27: error: the 26th text line since the last series ended: a "
      "run stops here (\"sbr trrw:  over 25 text lines\") "
      "[too-many-text-lines]",
      "in.dat: 1 series, 1950 to 1950; 0 warnings, 1 error, 0 notes"}},
    {"compact-no-header",
     {data_line("A", 1950, {1, 999}), with_hash_in_80("C1 compact"),
      "no header here", data_line("B", 1950, {1, 999})},
     {"in.dat:2: warning: '#' in column 80 opens a compact series, but no "
      "header follows before the end of the file: a run skips every line "
      "after this one [compact-no-header]",
      "in.dat: 1 series, 1950 to 1950; 1 warning, 0 errors, 0 notes"}},
    {"compact-error at the line of the value",
     {with_hash_in_80("C1 compact"), "n        6      1950  (4f8.2)",
      "    1.00    2.00    3.00    4.00", "    5.00     abc"},
     {"in.dat:4: error: a value of compact series 'C1 compa' from line 1 "
      "cannot be read under its format: a run shows it and the values after "
      "it as missing [compact-error]",
      "in.dat: 1 series, 1950 to 1955; 0 warnings, 1 error, 0 notes"}},
    {"compact-error at the last line when the file ends in the values",
     {with_hash_in_80("C1 compact"), "n        6      1950  (2f8.2)",
      "    1.00    2.00", "    3.00    4.00"},
     {"in.dat:4: error: the file ends before the 6 values of compact series "
      "'C1 compa' from line 1 are read: a run shows the values not read as "
      "missing [compact-error]",
      "in.dat: 1 series, 1950 to 1955; 0 warnings, 1 error, 0 notes"}},
    {"compact series: wide-value at the '#' line, duplicate-id",
     {data_line("C1 compa", 1950, {1, 999}), "title line of a compact series",
      with_hash_in_80("C1 compact"), "n        2      1950  (2f8.2)",
      "    1.00  200.00"},
     {"in.dat:3: warning: series 'C1 compa' has the identifier of the series "
      "from line 1: the column file has two columns headed 'C1 compa' "
      "[duplicate-id]",
      "in.dat:3: warning: series 'C1 compa' holds 200.0000, too wide for the "
      "column file's 7 characters: it shows as asterisks, like a missing "
      "value [wide-value]",
      "in.dat: 2 series, 1950 to 1951; 2 warnings, 0 errors, 0 notes"}},
    {"span: the whole file is still read",
     {data_line("S1", -999, {1, 999}), data_line("S2", 4100, {1, 999}),
      data_line("S3", 1950, {1, 2})},
     {"in.dat: error: the table of the file's series runs from -999 to 4100 "
      "(it starts in 2000 at the latest): a run takes at most 5000 years and "
      "refuses the file [span]",
      "in.dat:3: warning: series 'S3      ' from line 3 has blank value "
      "fields here: a run stores a zero value for 1952 to 1959 "
      "[blank-as-zero]",
      "in.dat:3: warning: series 'S3      ' has no end marker before the end "
      "of the file: a run drops it [lost-at-end]",
      "in.dat: 2 series, -999 to 4100; 2 warnings, 1 error, 0 notes"}},
    {"too-many-series comes before span",
     many_series(1000) +
         std::vector<std::string>{data_line("L", -4000 / 10, {1, 999}),
                                  data_line("L", 5000, {1, 999})},
     {"in.dat: error: the file has 1002 series: a run takes at most 1000 and "
      "refuses the file [too-many-series]",
      "in.dat:1002: warning: series 'L       ' has the identifier of the "
      "series from line 1001: the column file has two columns headed "
      "'L       ' [duplicate-id]",
      "in.dat: 1002 series, -400 to 5000; 1 warning, 1 error, 0 notes"}},
};

// Adds one helper that writes a file into dir_ and checks it by its bare name.
class CheckFile : public ReaderTest {
 protected:
  // Writes the bytes as in.dat, moves into dir_ so the bare name "in.dat" resolves there, checks
  // the file, and moves back before returning the report. options defaults to an empty brace, so
  // callers may leave it out.
  FileReport check(const std::string& bytes, const Flavor& flavor,
                   const CheckOptions& options = {}) {
    put(dir_ / "in.dat", bytes);
    const fs::path home = fs::current_path();
    // check_file gets a relative name, so the current directory decides which file it opens.
    fs::current_path(dir_);
    FileReport report = check_file(flavor, "in.dat", options);
    // Restoring the directory before the return keeps later tests and later cases in their own
    // directory.
    fs::current_path(home);
    return report;
  }
};

// Each case is read four times: LF or CR LF, with the fast data-line reader or internal reads
// only. For example, the lost-at-end case gives BBB's blank fields for 1952 to 1959 a zero-value
// warning and drops BBB at the end of the file, so the summary counts only A: 1 series, 1950 to
// 1950.
TEST_F(CheckFile, Findings) {
  for (const CheckCase& c : k_cases) {
    for (const char* line_end : {"\n", "\r\n"}) {
      for (const bool fast : {true, false}) {
        // The trace adds "internal reads only" for the pass without the fast reader, so a failure
        // names the reader that differed.
        SCOPED_TRACE(std::string(c.name) +
                     (line_end[0] == '\r' ? ", CR LF" : ", LF") +
                     (fast ? "" : ", internal reads only"));
        // The options are built from the fast flag alone, and the colreformat flavour is used for
        // every case.
        const FileReport report =
            check(joined(c.file, line_end), colreformat_flavor(), {fast});
        // The whole report is compared as one string, so order, wording and the summary line all
        // have to match.
        EXPECT_EQ(joined(c.expected, "\n"), report_text("in.dat", report));
      }
    }
  }
}

// A file whose lines end in CR alone is one line.
TEST_F(CheckFile, CrLineEnds) {
  // Two data lines, each ended by a bare CR and with no LF anywhere.
  const std::string bytes = data_line("A", 1950, {1, 999}) + "\r" +
                            data_line("B", 1950, {1, 999}) + "\r";
  EXPECT_EQ(
      "in.dat:1: warning: the file ends its lines with CR alone: a run reads "
      "the whole file as one line [cr-line-ends]\n"
      "in.dat: no series; 1 warning, 0 errors, 0 notes\n",
      report_text("in.dat", check(bytes, colreformat_flavor())));
}

// A missing file or a folder gets one line in the flavour's words, and the
// check goes on with the next file; the worst status wins.
TEST_F(CheckFile, UnreadableFilesAndStatus) {
  // good.dat ends its one series with 999 and gives no findings. warn.dat's series has blank
  // fields and no marker, so it gives warnings only.
  put(dir_ / "good.dat", lines({data_line("A", 1950, {1, 999})}));
  put(dir_ / "warn.dat", lines({data_line("A", 1950, {1, 2})}));
  const fs::path home = fs::current_path();
  // The check takes bare names, so it runs inside dir_, where "folder" is made as a directory to
  // stand where a file is expected.
  fs::current_path(dir_);
  fs::create_directory("folder");
  struct Case {
    std::vector<std::string> files;
    int status;
  };
  // Status 0 means no findings, 1 means warnings, 2 means an error. The worst file decides: warn
  // then good stays 1, and absent then warn stays 2.
  const Case cases[] = {
      {{"good.dat"}, 0},
      {{"warn.dat", "good.dat"}, 1},
      {{"absent.dat", "warn.dat"}, 2},
      {{"folder"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    std::ostringstream out;
    // check_files writes every file's report to out and returns the status.
    EXPECT_EQ(c.status, check_files(colreformat_flavor(), c.files, out));
    // The expected text is each file's own check_file report in order, with every '\n' turned into
    // "\r\n". The colreformat output of check_files must equal the single-file reports with CR LF
    // ends.
    std::string expected;
    for (const std::string& file : c.files) {
      for (const char byte :
           report_text(file, check_file(colreformat_flavor(), file))) {
        expected += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
      }
    }
    EXPECT_EQ(expected, out.str());
  }
  // One file's report text under a given flavour.
  const auto line_for = [](const Flavor& flavor, const std::string& file) {
    return report_text(file, check_file(flavor, file));
  };
  // The colreformat flavour words a missing file with a fixed sentence, whatever host the test
  // runs on.
  EXPECT_EQ(
      "absent.dat: error: The system cannot find the file specified. "
      "[unreadable]\n",
      line_for(colreformat_flavor(), "absent.dat"));
  // The mac flavour gives the C library's strerror text for ENOENT, so the expected line is built
  // at run time.
  EXPECT_EQ("absent.dat: error: " + std::string(std::strerror(ENOENT)) +
                " [unreadable]\n",
            line_for(mac_flavor(), "absent.dat"));
  // For a directory the colreformat flavour again gives fixed words.
  EXPECT_EQ("folder: error: Access Denied. [unreadable]\n",
            line_for(colreformat_flavor(), "folder"));
  // Only the first 15 characters, "folder: error: ", are checked, because the mac flavour's
  // message after them comes from the host.
  EXPECT_EQ("folder: error: ", line_for(mac_flavor(), "folder").substr(0, 15));
  // The directory is restored so later tests start where they began.
  fs::current_path(home);
}

// The check reads a file once: a pipe works, compact series included.
TEST_F(CheckFile, ReadsAPipe) {
  // test_platform reports whether named pipes can be made; where they cannot, the test is skipped
  // rather than failed.
  if (!test_platform::k_has_named_pipes) {
    GTEST_SKIP() << "named pipes made by mkfifo are POSIX only";
  }
  // The six lines are a title, series A, a compact series opened by its '#' line with a header for
  // 3 values from 1950 in (3f8.2), a values line whose 200.00 is too wide, and series B.
  const std::string bytes =
      lines({"title of the file", data_line("A", 1950, {1, 999}),
             with_hash("C1 compact"), "n        3      1950  (3f8.2)",
             "    1.00  200.00    3.00", data_line("B", 1950, {1, 999})});
  // The reference report comes from the same bytes read as a regular file.
  const std::string from_file =
      report_text("in.dat", check(bytes, mac_flavor()));
  const fs::path pipe = dir_ / "pipe.dat";
  // ASSERT ends the test if the pipe cannot be made, since every step after it reads the pipe.
  ASSERT_EQ(0, test_platform::make_named_pipe(pipe.string()));
  // Opening a FIFO for writing blocks until a reader opens it, so the write runs on its own thread
  // beside check_file. The temporary stream closes at the end of the statement, which gives the
  // reader its end of file.
  std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << bytes; });
  // check_file gets the pipe's full path, so it does not depend on the current directory.
  const FileReport report = check_file(mac_flavor(), pipe.string());
  // The writer is joined only after check_file has read to the end.
  writer.join();
  // "in.dat" is passed as the name, so only the findings and summary are compared, not the pipe's
  // path.
  EXPECT_EQ(from_file, report_text("in.dat", report));
  // The three series are A, the compact series and B.
  EXPECT_EQ(3, report.series);
  EXPECT_EQ(1u, report.findings.size());  // the wide value
}

}  // namespace
}  // namespace reformat
