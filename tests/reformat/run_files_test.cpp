// A run over files: its lines on the console and the error stream, its
// status, the files it refuses, and the CSV file beside the column file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

// A file's outputs appear whole when its run ends normally, or not at all:
// a refused or failed file leaves no new file and every earlier file of its
// outputs' names as it was, and no temporary file stays behind.
TEST_F(RunFilesTest, WholeFilesOrNone) {
  put(dir_ / "good.dat", k_site1);
  std::string many;
  for (int i = 0; i < 1001; ++i) {
    many += data_line("S" + std::to_string(i), 1950, {1, 999}) + "\n";
  }
  put(dir_ / "many.dat", many);
  put(dir_ / "span.dat", lines({data_line("OLD", 1000, {1, 999}),
                                data_line("NEW", 6500, {1, 999})}));
  put(dir_ / "csvdir.dat", k_site1);
  fs::create_directories(dir_ / "csvdir.csv");
  // Outputs of an earlier run, which the refused and failed files keep.
  for (const std::string name : {"many_tab", "span_tab", "csvdir_tab"}) {
    put(dir_ / name, "earlier\n");
  }
  const RunOptions options{std::nullopt, std::nullopt, true};
  EXPECT_EQ(-1, run_in_dir({"good.dat", "many.dat", "span.dat", "csvdir.dat"},
                           options));
  EXPECT_EQ(
      "many.dat: The number of series in this file exceeds 1000\n"
      "span.dat: The span of years in this file exceeds 5000\n"
      "csvdir.dat: " +
          std::string(
              std::strerror(test_platform::k_windows ? EACCES : EISDIR)) +
          "\n",
      err_.str());
  std::map<std::string, std::string> left = test_support::files_in(dir_);
  EXPECT_EQ("earlier\n", left["many_tab"]);
  EXPECT_EQ("earlier\n", left["span_tab"]);
  EXPECT_EQ("earlier\n", left["csvdir_tab"]);
  EXPECT_NE(std::string::npos, left["good_tab"].find(" 1952   1.2800"));
  EXPECT_EQ(1u, left.count("good.csv"));
  for (const auto& [name, bytes] : left) {
    EXPECT_TRUE(name.ends_with(".dat") || name.ends_with("_tab") ||
                name == "good.csv" || name == "csvdir.csv")
        << "left behind: " << name;
  }
}

// A bar file that is there refuses its file before anything is written,
// with one line that says how to write it again; the same command run
// twice refuses every file the second time and keeps the first run's files.
TEST_F(RunFilesTest, ABarFileThatIsThereRefusesItsFile) {
  put(dir_ / "s.dat", k_site1);
  const RunOptions plot{std::nullopt, 2, true};
  EXPECT_EQ(0, run_in_dir({"s.dat"}, plot));
  const std::map<std::string, std::string> first = test_support::files_in(dir_);
  put(dir_ / "s.dat", lines({data_line("OTHER", 1960, {5, 999})}));
  for (const Flavor& flavor : {mac_flavor(), colreformat_flavor()}) {
    EXPECT_EQ(1, run_in_dir({"s.dat"}, plot, flavor));
    EXPECT_EQ(
        "s.dat: s_bar exists: a run does not replace a bar file; remove it "
        "to write it again\n",
        err_.str());
    EXPECT_EQ("", out_.str());
    std::map<std::string, std::string> now = test_support::files_in(dir_);
    now["s.dat"] = first.at("s.dat");
    EXPECT_EQ(first, now);
  }
  // Without plotting the bar file does not matter.
  EXPECT_EQ(0, run_in_dir({"s.dat"}));
}

// An output replaced keeps the permission bits of the file it replaces; a
// new one gets them as a created file does. An output name that is a
// symbolic link is written through: the link stays.
TEST_F(RunFilesTest, ReplacedOutputsKeepTheirBitsAndLinks) {
  if (!test_platform::k_has_permission_bits) {
    GTEST_SKIP() << "Windows files carry no permission bits";
  }
  put(dir_ / "s.dat", k_site1);
  put(dir_ / "t.dat", k_site1);
  put(dir_ / "s_tab", "earlier\n");
  fs::permissions(dir_ / "s_tab", fs::perms(0640));
  fs::create_directories(dir_ / "elsewhere");
  put(dir_ / "elsewhere" / "t_columns", "earlier\n");
  fs::create_symlink("elsewhere/t_columns", dir_ / "t_tab");
  test_platform::set_variable("UMASK", "604");
  EXPECT_EQ(0, run_in_dir({"s.dat", "t.dat"}, {std::nullopt, 1, false}));
  test_platform::unset_variable("UMASK");
  EXPECT_EQ(fs::perms(0640),
            fs::status(dir_ / "s_tab").permissions() & fs::perms::mask);
  EXPECT_EQ(fs::perms(0604),
            fs::status(dir_ / "s_bar").permissions() & fs::perms::mask);
  EXPECT_TRUE(fs::is_symlink(dir_ / "t_tab"));
  EXPECT_NE(std::string::npos,
            slurp(dir_ / "elsewhere" / "t_columns").find(" 1952   1.2800"));
  EXPECT_EQ(std::vector<std::string>{"t_columns"}, [&] {
    std::vector<std::string> names;
    for (const auto& [name, bytes] :
         test_support::files_in(dir_ / "elsewhere")) {
      names.push_back(name);
    }
    return names;
  }());
  // An output that cannot be written is not replaced, as it is not
  // written otherwise.
  if (!test_platform::is_superuser()) {
    fs::permissions(dir_ / "s_tab", fs::perms(0444));
    EXPECT_EQ(-1, run_in_dir({"s.dat"}));
    EXPECT_EQ("s.dat: " + std::string(std::strerror(EACCES)) + "\n",
              err_.str());
    fs::permissions(dir_ / "s_tab", fs::perms(0644));
  }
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
