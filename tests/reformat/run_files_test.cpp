// A run over files: its lines on the console and the error stream, its
// status, the files it refuses, and the CSV file beside the column file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader_fixture.h"
#include "reformat/run.h"
#include "support/files.h"
#include "support/platform.h"

namespace reformat {
namespace {

using test_support::files_in;

const std::string k_site1 =
    lines({"Yearly data of site 1", data_line("SITE0101", 1948, {120, 135}),
           data_line("SITE0101", 1950, {110, 142, 128, 999}),
           data_line("SITE0102", 1950, {980, 1040, 1120, -9999})});

class RunFilesTest : public ReaderTest {
 protected:
  // Runs the files from dir_, as a command started there would.
  int run_in_dir(const std::vector<std::string>& files,
                 const RunOptions& options = {},
                 const Flavor& flavor = mac_flavor()) {
    out_.str("");
    err_.str("");
    const fs::path home = fs::current_path();
    fs::current_path(dir_);
    const int status = run_files(flavor, options, files, out_, err_);
    fs::current_path(home);
    return status;
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(RunFilesTest, OneLineForEachFile) {
  fs::create_directories(dir_ / "sub.d");
  put(dir_ / "sub.d" / "site1.dat", k_site1);
  put(dir_ / "notes.txt", lines({"no series in here"}));
  put(dir_ / "zero.dat", lines({data_line("Z", 1950, {999})}));
  put(dir_ / "part.dat",
      lines({with_hash("C1 compact"), "n        3      1950  (3f8.2)",
             "    1.00     abc    3.00"}));
  std::string many;
  for (int i = 0; i < 1001; ++i) {
    many += data_line("S" + std::to_string(i), 1950, {1, 999}) + "\n";
  }
  put(dir_ / "many.dat", many);
  const int status =
      run_in_dir({"sub.d/site1.dat", "notes.txt", "absent.dat", "zero.dat",
                  "part.dat", "many.dat"},
                 {RunOptions::Period{1950, 1951}, std::nullopt, true});
  EXPECT_EQ(-1, status);
  // datar's message comes from each of the two passes, as on the console of
  // a dialogue run.
  EXPECT_EQ(
      "sub.d/site1.dat: 2 series, 1948 to 1952; wrote sub.d/site1_tab, "
      "sub.d/site1.csv, sub.d/site1_com\n"
      "notes.txt: no series; wrote notes_tab, notes.csv, notes_com\n"
      "zero.dat: 1 series, no values; wrote zero_tab, zero.csv, zero_com\n"
      "part.dat: 1 series, 1950 to 1952; wrote part_tab, part.csv, "
      "part_com\n",
      out_.str());
  EXPECT_EQ("absent.dat: " + std::string(std::strerror(ENOENT)) +
                "\n"
                "part.dat: >> sbr datar:  error reading data\n"
                "part.dat: >> sbr datar:  error reading data\n"
                "many.dat: The number of series in this file exceeds 1000\n",
            err_.str());
  // Nothing is created for a file that cannot be opened.
  EXPECT_FALSE(fs::exists(dir_ / "absent_com"));
  EXPECT_FALSE(fs::exists(dir_ / "absent_tab"));

  // A refusal alone gives status 1; colreformat ends its lines with CR LF.
  EXPECT_EQ(1, run_in_dir({"notes.txt", "many.dat"}, {}, colreformat_flavor()));
  EXPECT_EQ("notes.txt: no series; wrote notes_col\r\n", out_.str());
  EXPECT_EQ(0, run_in_dir({"notes.txt"}));
}

// The echoes that a dialogue run shows as it reads go to a console when one
// is given, and nowhere else; the files are the same either way.
TEST_F(RunFilesTest, ConsoleWhenGiven) {
  put(dir_ / "site1.dat", k_site1);
  const fs::path home = fs::current_path();
  fs::current_path(dir_);
  std::ostringstream console;
  const std::vector<std::string> files{"site1.dat"};
  const int status = run_files(mac_flavor(), {}, files, out_, err_, &console);
  fs::current_path(home);
  EXPECT_EQ(0, status);
  EXPECT_EQ("site1.dat: 2 series, 1948 to 1952; wrote site1_tab\n", out_.str());
  EXPECT_EQ("", err_.str());
  // Each of the two reads echoes the line, padded to 80 columns.
  std::string line = "Yearly data of site 1";
  line.resize(80, ' ');
  const std::string echo = "\ntitle of data:\n" + line + "\n";
  EXPECT_EQ(echo + echo, console.str());
}

// An output that would land on an input of the command, or on an output of
// a file before, refuses the later file; nothing of it is written.
TEST_F(RunFilesTest, OutputsNeverLandOnInputsOrEachOther) {
  put(dir_ / "a.raw", k_site1);
  put(dir_ / "a.txt", lines({data_line("OTHER", 1950, {1, 999})}));
  put(dir_ / "a.csv", k_site1);
  fs::create_directories(dir_ / "sub");
  EXPECT_EQ(1, run_in_dir({"a.raw", "sub/../a.txt"}));
  EXPECT_EQ(
      "sub/../a.txt: its output sub/../a_tab is an output of a.raw too; "
      "nothing is written\n",
      err_.str());
  EXPECT_NE(std::string::npos, slurp(dir_ / "a_tab").find("SITE0101"));

  EXPECT_EQ(1, run_in_dir({"a.csv"}, {std::nullopt, std::nullopt, true}));
  EXPECT_EQ(
      "a.csv: its output a.csv is an input of this command; nothing is "
      "written\n",
      err_.str());
  EXPECT_EQ(k_site1, slurp(dir_ / "a.csv"));

  EXPECT_EQ(1, run_in_dir({"a.raw", "a_tab"}));
  EXPECT_EQ(
      "a.raw: its output a_tab is an input of this command; nothing is "
      "written\n",
      err_.str().substr(0, err_.str().find('\n') + 1));
}

// The CSV file holds the series as read, plotting or not: identifiers
// without their trailing blanks, quoted where CSV needs it; each value in F
// editing at the width it needs; an empty cell for a missing value.
TEST_F(RunFilesTest, CsvFile) {
  put(dir_ / "s.dat",
      lines({data_line("A,1", 1949, {5}), data_line("A,1", 1950, {12345, 999}),
             data_line("B\"2", 1950, {-50, 999}),
             data_line("C", 1951, {0, 100, -9999})}));
  const std::string expected =
      "year,\"A,1\",\"B\"\"2\",C\n"
      "1949,0.0500,,\n"
      "1950,123.4500,-0.5000,\n"
      "1951,,,0.0000\n"
      "1952,,,0.1000\n";
  for (const bool plotting : {false, true}) {
    SCOPED_TRACE(plotting ? "plotting" : "no plotting");
    fs::remove(dir_ / "s_bar");
    RunOptions options;
    options.csv = true;
    if (plotting) {
      options.scale = 10;
    }
    EXPECT_EQ(0, run_in_dir({"s.dat"}, options));
    EXPECT_EQ(expected, slurp(dir_ / "s.csv"));
    fs::remove(dir_ / "s_bar");
    EXPECT_EQ(0, run_in_dir({"s.dat"}, options, colreformat_flavor()));
    std::string crlf;
    for (const char c : expected) {
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(crlf, slurp(dir_ / "s.csv"));
    fs::remove(dir_ / "s_bar");
  }
}

// --csv in the dialogue writes the CSV file too, and never over the input.
TEST_F(RunFilesTest, CsvFromTheDialogue) {
  put(dir_ / "s.dat", k_site1);
  put(dir_ / "t.csv", k_site1);
  const fs::path home = fs::current_path();
  fs::current_path(dir_);
  for (const std::string input : {"s.dat", "t.csv"}) {
    std::istringstream answers(input + "\nf\nf\n");
    std::ostringstream console;
    std::ostringstream errors;
    RunOptions options;
    options.csv = true;
    const int status =
        run(mac_flavor(), answers, console, errors, nullptr, options);
    if (input == "s.dat") {
      EXPECT_EQ(0, status);
      EXPECT_EQ("year,SITE0101,SITE0102\n", slurp("s.csv").substr(0, 23));
    } else {
      EXPECT_EQ(1, status);
      EXPECT_NE(
          std::string::npos,
          console.str().find(" The CSV file would replace the input file\n"
                             " Program terminating\n"));
      EXPECT_EQ(k_site1, slurp("t.csv"));
      EXPECT_FALSE(fs::exists("t_tab"));
    }
  }
  fs::current_path(home);
}

}  // namespace
}  // namespace reformat
