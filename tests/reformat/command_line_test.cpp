/*
 * Tests the command-line layer of the reformat programs: sorting arguments into a request, parsing
 * options and files with their error messages, and whole in-process runs of program_main for each
 * program flavor. Each run uses string streams for input, output and error, so a test can check
 * the status, the exact text written and how far the input was read. Most tests loop over the two
 * entries of k_programs, which pair a program name with its flavor and the line end its output
 * uses. Expected help and version text is compared after with_line_ends turns each '\n' into that
 * line end.
 */
#include "reformat/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reformat/version.h"

namespace reformat {
namespace {

// One program under test: the name given as argv[0], the function that yields its Flavor, and the
// line end its output is expected to use.
struct Program {
  const char* name;
  Flavor (*flavor)();
  const char* line_end;
};

// Index 0 is colreformat with CR LF and index 1 is colreformat-mac with LF; HelpText picks them by
// these indexes.
const Program k_programs[] = {
    {"colreformat", colreformat_flavor, "\r\n"},
    {"colreformat-mac", mac_flavor, "\n"},
};

// Copies text character by character, putting line_end in place of each '\n'; e.g. "a\nb\n" with
// "\r\n" gives "a\r\nb\r\n". A '\r' already in text is kept as it is.
std::string with_line_ends(const std::string& text, const char* line_end) {
  std::string result;
  for (char c : text) {
    if (c == '\n') {
      result += line_end;
    } else {
      result += c;
    }
  }
  return result;
}

struct RunResult {
  int status;
  std::string out;
  std::string err;
  // The input position after the run; 0 means program_main read nothing from the input.
  std::streamoff input_read;
};

// One whole program run, in process, with the arguments after its name.
RunResult run_with(const Program& program, std::vector<const char*> arguments,
                   const std::string& input) {
  // Putting the name first gives the vector argv layout, so argc counts the name too.
  arguments.insert(arguments.begin(), program.name);
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      program_main(static_cast<int>(arguments.size()), arguments.data(),
                   program.flavor(), in, out, err);
  // Reading to the end sets eofbit and failbit, and tellg returns -1 while failbit is set;
  // clearing the flags first lets a run that consumed everything report the input's length
  // instead.
  in.clear();
  return {status, out.str(), err.str(), std::streamoff{in.tellg()}};
}

// A help or version option decides wherever it stands, even after a file or --check, and the
// earlier of the two wins; "--" hides later options, so {"--", "--help"} is files. No arguments,
// or --csv alone, means the dialogue, and option names are case sensitive, so "--HELP" is wrong.
TEST(ReadRequest, FirstOptionDecides) {
  struct Case {
    std::vector<const char*> arguments;
    Request expected;
  };
  const Case cases[] = {
      {{}, Request::dialogue},
      {{"--help"}, Request::help},
      {{"-h"}, Request::help},
      {{"--version"}, Request::version},
      {{"site1.dat"}, Request::files},
      {{"--", "--help"}, Request::files},
      {{"--csv"}, Request::dialogue},
      {{"--HELP"}, Request::wrong},
      {{"site1.dat", "--version"}, Request::version},
      {{"--version", "--help"}, Request::version},
      {{"-h", "--version"}, Request::help},
      {{"--check", "-h"}, Request::help},
      {{"--check", "a.dat", "--version"}, Request::version},
  };
  for (const Case& c : cases) {
    // front() on an empty vector is undefined, so the case with no arguments is labelled "(none)"
    // instead.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    EXPECT_EQ(c.expected, read_request(c.arguments));
  }
}

// Every argument is an option or a file; "--" ends the options, and a value
// follows its option or "=".
TEST(ReadCommandLine, OptionsAndFiles) {
  using Period = RunOptions::Period;
  // The optional fields default to empty, so a case that names no period or scale expects none;
  // scale is what --plot sets.
  struct Case {
    std::vector<const char*> arguments;
    Request expected;
    std::vector<std::string> files;
    std::string problem;
    std::optional<Period> period = {};
    std::optional<std::int32_t> scale = {};
    bool csv = false;
    bool by_line = false;
  };
  // Worked limits: --plot takes -999 through 9999, so 10000 and 1.5 fail. A period may be a single
  // year (1950:1950), and its length counts both ends: 1000:5999 is 5000 years and passes, while
  // 1000:6000 is 5001 and fails. Every case with a problem expects no files.
  const Case cases[] = {
      {{"--check", "a.dat", "b.dat"}, Request::check, {"a.dat", "b.dat"}, ""},
      {{"a.dat", "--check"}, Request::check, {"a.dat"}, ""},
      {{"--check", "-", "--", "--help", "-x"},
       Request::check,
       {"-", "--help", "-x"},
       ""},
      {{"a.raw", "b.raw"}, Request::files, {"a.raw", "b.raw"}, ""},
      {{"--period", "-500:1990", "--plot=-999", "--csv", "a.raw"},
       Request::files,
       {"a.raw"},
       "",
       Period{-500, 1990},
       -999,
       true},
      {{"--period=1950:1950", "--plot", "9999", "a.raw"},
       Request::files,
       {"a.raw"},
       "",
       Period{1950, 1950},
       9999},
      {{"--period", "1000:5999", "a.raw"},
       Request::files,
       {"a.raw"},
       "",
       Period{1000, 5999}},
      {{"--csv"}, Request::dialogue, {}, "", {}, {}, true},
      {{"--by-line"}, Request::dialogue, {}, "", {}, {}, false, true},
      {{"--by-line", "--csv", "a.raw"},
       Request::files,
       {"a.raw"},
       "",
       {},
       {},
       true,
       true},
      {{"--check", "a.dat", "--by-line"},
       Request::check,
       {"a.dat"},
       "",
       {},
       {},
       false,
       true},
      {{"--by-line=yes", "a"},
       Request::wrong,
       {},
       "option '--by-line' takes no value"},
      {{"--check"},
       Request::wrong,
       {},
       "option '--check' needs at least one FILE"},
      {{"--check", "--"},
       Request::wrong,
       {},
       "option '--check' needs at least one FILE"},
      {{"--check", "--csv", "a.dat"},
       Request::wrong,
       {},
       "option '--check' writes no file: it takes no '--csv'"},
      {{"--check=a.dat"},
       Request::wrong,
       {},
       "option '--check' takes no value"},
      {{"--csv=yes", "a"}, Request::wrong, {}, "option '--csv' takes no value"},
      {{"--verbose", "a"}, Request::wrong, {}, "unknown option '--verbose'"},
      {{"-hh"}, Request::wrong, {}, "unknown option '-hh'"},
      {{"a", "--plot"}, Request::wrong, {}, "option '--plot' needs a value"},
      {{"--plot", "10000", "a"},
       Request::wrong,
       {},
       "option '--plot' takes a whole number from -999 to 9999: '10000'"},
      {{"--plot", "1.5", "a"},
       Request::wrong,
       {},
       "option '--plot' takes a whole number from -999 to 9999: '1.5'"},
      {{"--period", "1990", "a"},
       Request::wrong,
       {},
       "option '--period' takes FIRST:LAST, two years: '1990'"},
      {{"--period", "1950:x", "a"},
       Request::wrong,
       {},
       "option '--period' takes FIRST:LAST, two years: '1950:x'"},
      {{"--period", "1990:1950", "a"},
       Request::wrong,
       {},
       "option '--period': FIRST must not be after LAST: '1990:1950'"},
      {{"--period", "1000:6000", "a"},
       Request::wrong,
       {},
       "option '--period': the period must not exceed 5000 years: "
       "'1000:6000'"},
      {{"--period", "1:2"},
       Request::wrong,
       {},
       "option '--period' needs a FILE"},
      {{"--plot", "1", "--csv"},
       Request::wrong,
       {},
       "option '--plot' needs a FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(c.expected, line.request);
    EXPECT_EQ(c.files, line.files);
    EXPECT_EQ(c.problem, line.problem);
    // Presence is compared first, and the fields only when both sides hold a period, so an empty
    // optional is never dereferenced.
    EXPECT_EQ(c.period.has_value(), line.options.period.has_value());
    if (c.period && line.options.period) {
      EXPECT_EQ(c.period->first, line.options.period->first);
      EXPECT_EQ(c.period->last, line.options.period->last);
    }
    EXPECT_EQ(c.scale, line.options.scale);
    EXPECT_EQ(c.csv, line.options.csv);
    EXPECT_EQ(c.by_line, line.options.by_line);
  }
}

// A check writes its report with the program's line ends and reads no
// input; a wrong option gets its line and the usage on the error stream.
TEST(ProgramMain, CheckAndWrongOptions) {
  for (const Program& program : k_programs) {
    SCOPED_TRACE(program.name);
    // Checking an absent file ends with status 2 and an error line that starts with the file name,
    // and it leaves the offered "x\n" unread.
    const RunResult check = run_with(program, {"--check", "absent.dat"}, "x\n");
    EXPECT_EQ(2, check.status);
    EXPECT_EQ(0, check.input_read);
    EXPECT_EQ("", check.err);
    EXPECT_EQ(0u, check.out.find("absent.dat: error: "));
    // with_line_ends("\n", ...) is just the line end, and the substring is the report's last one
    // or two characters, so colreformat's report must end in "\r\n".
    EXPECT_EQ(with_line_ends("\n", program.line_end),
              check.out.substr(check.out.size() -
                               std::string(program.line_end).size()));

    // The unknown option after --check makes the run wrong before any check starts, so nothing
    // goes to the output.
    const RunResult wrong = run_with(program, {"--check", "--nope"}, "x\n");
    EXPECT_EQ(2, wrong.status);
    EXPECT_EQ("", wrong.out);
    EXPECT_EQ(0, wrong.input_read);
    const std::string name = program.name;
    const std::string first_lines =
        name + ": unknown option '--nope'\nUsage: " + name +
        " [--period FIRST:LAST] [--plot FACTOR] [--csv] FILE...\n";
    // Only the start of the error text is compared: the message and the usage line, each prefixed
    // by the program name; more may follow.
    EXPECT_EQ(first_lines, wrong.err.substr(0, first_lines.size()));
  }
}

// The options print their text with the program's own line ends, read no
// input, write no error and end with status 0.
TEST(ProgramMain, OptionsPrintAndEnd) {
  struct Case {
    const char* option;
    bool is_help;
  };
  // The expected help comes from help_text with this_system(), so it matches whatever system the
  // test runs on.
  const Case cases[] = {{"--help", true}, {"-h", true}, {"--version", false}};
  for (const Program& program : k_programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program.name) + " " + c.option);
      // The input is a valid set of dialogue answers; an input_read of 0 shows these options never
      // start the dialogue.
      const RunResult run = run_with(program, {c.option}, "site1.dat\nf\nf\n");
      const std::string text = c.is_help
                                   ? help_text(program.flavor(), this_system())
                                   : version_text(program.flavor());
      EXPECT_EQ(0, run.status);
      EXPECT_EQ(with_line_ends(text, program.line_end), run.out);
      EXPECT_EQ("", run.err);
      EXPECT_EQ(0, run.input_read);
    }
  }
}

TEST(ProgramMain, VersionNamesTheProgram) {
  for (const Program& program : k_programs) {
    // version_text ends in a plain '\n' for both flavors; the conversion to the flavor's line end
    // happens only on output.
    EXPECT_EQ(std::string(program.name) + " " + std::string(k_version) + "\n",
              version_text(program.flavor()));
  }
  // The version is the project's, from the header that the build makes:
  // numbers and points only.
  EXPECT_FALSE(k_version.empty());
  // find_first_not_of returns npos only when every character is a digit or '.'.
  EXPECT_EQ(std::string_view::npos, k_version.find_first_not_of("0123456789."));
}

// Without a FILE the dialogue starts as it does without arguments; --csv
// changes nothing there until a file is written. A wrong option reads and
// writes nothing.
TEST(ProgramMain, WithoutFilesTheDialogueStarts) {
  for (const Program& program : k_programs) {
    SCOPED_TRACE(program.name);
    // Empty input lets the dialogue print its prompt and then hit the end of input, which gives
    // status -1 and the read error.
    const RunResult plain = run_with(program, {}, "");
    EXPECT_EQ(-1, plain.status);
    EXPECT_NE(std::string::npos, plain.out.find("enter input file =="));
    EXPECT_NE(std::string::npos,
              plain.err.find("Attempt to read past end of file"));
    const RunResult csv = run_with(program, {"--csv"}, "");
    EXPECT_EQ(plain.status, csv.status);
    EXPECT_EQ(plain.out, csv.out);
    EXPECT_EQ(plain.err, csv.err);
    // "--period" with no value is wrong here too, so the dialogue's answer "site1.dat\n" stays
    // unread.
    for (const char* argument : {"--verbose", "-hh", "--period"}) {
      SCOPED_TRACE(argument);
      const RunResult run = run_with(program, {argument}, "site1.dat\n");
      EXPECT_EQ(2, run.status);
      EXPECT_EQ("", run.out);
      EXPECT_EQ(0, run.input_read);
    }
  }
}

// A window opened for the program alone (input a console, one process on
// it: a double-click or a drop in Explorer) waits for RETURN; a cmd or
// PowerShell window, or redirected input, does not.
TEST(KeepsWindowOpen, OnlyForAWindowOfItsOwn) {
  // Only {true, 1} returns true; a false first member, or a count of 0 or more than 1, returns
  // false.
  EXPECT_TRUE(keeps_window_open({true, 1}));
  EXPECT_FALSE(keeps_window_open({true, 2}));
  EXPECT_FALSE(keeps_window_open({true, 3}));
  EXPECT_FALSE(keeps_window_open({true, 0}));
  EXPECT_FALSE(keeps_window_open({false, 1}));
  EXPECT_FALSE(keeps_window_open({false, 0}));
}

// The wait comes once, after a run over files or the dialogue; after
// colreformat-mac's own wait that follows a failure report, not again.
TEST(ProgramMain, WindowOfItsOwnWaitsOnce) {
  const char* const k_wait = "Press RETURN to close this window.";
  for (const Program& program : k_programs) {
    SCOPED_TRACE(program.name);
    // The extra arguments nullptr and ConsoleFacts{true, 1} make program_main act as if run in a
    // window of its own. The unread remainder of the input is read up to its first newline and
    // joined to the output with "|", showing where the wait stopped reading.
    const auto run_in_window = [&](std::vector<const char*> arguments,
                                   const std::string& input) {
      arguments.insert(arguments.begin(), program.name);
      std::istringstream in(input);
      std::ostringstream out;
      std::ostringstream err;
      const int status = program_main(static_cast<int>(arguments.size()),
                                      arguments.data(), program.flavor(), in,
                                      out, err, nullptr, ConsoleFacts{true, 1});
      std::string rest;
      std::getline(in, rest);
      return std::make_pair(status, out.str() + "|" + rest);
    };
    // The wait consumes the empty first line, leaving "after", and the output is exactly the wait
    // text, so the failed file run writes nothing else to the output.
    const auto [files_status, files_out] =
        run_in_window({"absent.dat"}, "\nafter\n");
    EXPECT_EQ(-1, files_status);
    EXPECT_EQ(std::string(k_wait) + "|after", files_out);

    // The input gives the dialogue its file name and two "f" answers, then an empty line for the
    // wait, then "after".
    const auto [dialogue_status, dialogue_out] =
        run_in_window({}, "absent.dat\nf\nf\n\nafter\n");
    EXPECT_EQ(-1, dialogue_status);
    const bool is_mac = program.flavor().io.wait_after_failure;
    // "|after" is 6 characters, so for colreformat the wait text must sit directly before it, at
    // size - 6 - its length; for colreformat-mac, whose flavor sets wait_after_failure, this text
    // must not appear in the output at all.
    EXPECT_EQ(is_mac ? std::string::npos
                     : dialogue_out.size() - 6 - std::string(k_wait).size(),
              dialogue_out.find(k_wait));
    // Both flavors stop reading right after the empty line, so exactly "after" remains.
    EXPECT_EQ("|after", dialogue_out.substr(dialogue_out.size() - 6));
  }
}

// What the help text says for each program and system: the files, the
// variables where they apply, the statuses and the manual page.
TEST(HelpText, NamesWhatAppliesWhere) {
  struct Case {
    const Program& program;
    SystemFacts system;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The references pick the programs by their place in k_programs.
  const Program& col = k_programs[0];
  const Program& mac = k_programs[1];
  // Manual page lines appear only when the system has manual pages, and UMASK only for
  // colreformat-mac on such a system. colreformat names NAME_col and CR LF, while colreformat-mac
  // names NAME_tab, LF and the RETURN wait instead.
  const Case cases[] = {
      {col,
       {true, true},
       {"Usage: colreformat [--period FIRST:LAST] [--plot FACTOR] [--csv] "
        "FILE...\n",
        "colreformat --check FILE...\n", "--by-line", "console", "NAME_col",
        "NAME.csv", "NAME_com", "NAME_bar", "TABSIZE", "ends with CR LF",
        "  0 ", "  1 ", "  -1 ", "255", "stopped part way",
        "man colreformat\n"},
       {"UMASK", "NAME_tab", "RETURN", "colreformat-mac"}},
      {col, {false, false}, {"NAME_col", "TABSIZE", "255"}, {"UMASK", "man "}},
      {mac,
       {true, true},
       {"Usage: colreformat-mac [--period", "NAME_tab", "NAME_com", "NAME_bar",
        "TABSIZE", "UMASK", "ends with LF", "wait for RETURN", "255",
        "man colreformat-mac\n"},
       {"NAME_col", "CR LF"}},
      {mac,
       {false, false},
       {"NAME_tab", "TABSIZE", "wait for RETURN"},
       {"UMASK", "man "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) +
                 (c.system.has_manual_pages ? " posix" : " windows"));
    const std::string text = help_text(c.program.flavor(), c.system);
    for (const std::string& word : c.present) {
      EXPECT_NE(std::string::npos, text.find(word)) << word;
    }
    for (const std::string& word : c.absent) {
      EXPECT_EQ(std::string::npos, text.find(word)) << word;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // Every help line must fit in 79 columns, and the text must end with a newline.
      EXPECT_LE(line.size(), 79u) << line;
    }
    EXPECT_EQ('\n', text.back());
  }
}

}  // namespace
}  // namespace reformat
