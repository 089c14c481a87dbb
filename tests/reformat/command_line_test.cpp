#include "reformat/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reformat/version.h"

namespace reformat {
namespace {

struct Program {
  const char* name;
  Flavor (*flavor)();
  const char* line_end;
};

const Program k_programs[] = {
    {"colreformat", colreformat_flavor, "\r\n"},
    {"colreformat-mac", mac_flavor, "\n"},
};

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
  std::streamoff input_read;
};

// One whole program run, in process, with the arguments after its name.
RunResult run_with(const Program& program, std::vector<const char*> arguments,
                   const std::string& input) {
  arguments.insert(arguments.begin(), program.name);
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      program_main(static_cast<int>(arguments.size()), arguments.data(),
                   program.flavor(), in, out, err);
  in.clear();
  return {status, out.str(), err.str(), std::streamoff{in.tellg()}};
}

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
      {{"site1.dat"}, Request::dialogue},
      {{"--HELP", "-help", "--", "-v", "-V", "--versio", "help"},
       Request::dialogue},
      {{"site1.dat", "--version"}, Request::version},
      {{"--version", "--help"}, Request::version},
      {{"-h", "--version"}, Request::help},
      {{"--check", "-h"}, Request::help},
      {{"--check", "a.dat", "--version"}, Request::version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    EXPECT_EQ(c.expected, read_request(c.arguments));
  }
}

// --check takes every other argument as a file; "--" ends the options.
TEST(ReadCommandLine, CheckFiles) {
  struct Case {
    std::vector<const char*> arguments;
    Request expected;
    std::vector<std::string> files;
    std::string problem;
  };
  const Case cases[] = {
      {{"--check", "a.dat", "b.dat"}, Request::check, {"a.dat", "b.dat"}, ""},
      {{"a.dat", "--check"}, Request::check, {"a.dat"}, ""},
      {{"--check", "-", "--", "--help", "-x"},
       Request::check,
       {"-", "--help", "-x"},
       ""},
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
       "unknown option '--csv'"},
      {{"--check=a.dat"},
       Request::wrong,
       {},
       "option '--check' takes no value"},
      {{"--", "--check", "a.dat"}, Request::dialogue, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(c.expected, line.request);
    EXPECT_EQ(c.files, line.files);
    EXPECT_EQ(c.problem, line.problem);
  }
}

// A check writes its report with the program's line ends and reads no
// input; a wrong option gets its line and the usage on the error stream.
TEST(ProgramMain, CheckAndWrongOptions) {
  for (const Program& program : k_programs) {
    SCOPED_TRACE(program.name);
    const RunResult check = run_with(program, {"--check", "absent.dat"}, "x\n");
    EXPECT_EQ(2, check.status);
    EXPECT_EQ(0, check.input_read);
    EXPECT_EQ("", check.err);
    EXPECT_EQ(0u, check.out.find("absent.dat: error: "));
    EXPECT_EQ(with_line_ends("\n", program.line_end),
              check.out.substr(check.out.size() -
                               std::string(program.line_end).size()));

    const RunResult wrong = run_with(program, {"--check", "--nope"}, "x\n");
    EXPECT_EQ(2, wrong.status);
    EXPECT_EQ("", wrong.out);
    EXPECT_EQ(0, wrong.input_read);
    const std::string name = program.name;
    EXPECT_EQ(name + ": unknown option '--nope'\nUsage: " + name + "\n",
              wrong.err.substr(0, 2 * name.size() + 34));
  }
}

// The options print their text with the program's own line ends, read no
// input, write no error and end with status 0.
TEST(ProgramMain, OptionsPrintAndEnd) {
  struct Case {
    const char* option;
    bool is_help;
  };
  const Case cases[] = {{"--help", true}, {"-h", true}, {"--version", false}};
  for (const Program& program : k_programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program.name) + " " + c.option);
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
    EXPECT_EQ(std::string(program.name) + " " + std::string(k_version) + "\n",
              version_text(program.flavor()));
  }
  EXPECT_EQ("1.0.0", k_version);
}

// Other arguments start the dialogue as no arguments do: the same bytes on
// both streams and the same status, here the report for input that ends at
// the first question.
TEST(ProgramMain, OtherArgumentsStartTheDialogue) {
  for (const Program& program : k_programs) {
    SCOPED_TRACE(program.name);
    const RunResult plain = run_with(program, {}, "");
    EXPECT_EQ(-1, plain.status);
    EXPECT_NE(std::string::npos, plain.out.find("enter input file =="));
    EXPECT_NE(std::string::npos,
              plain.err.find("Attempt to read past end of file"));
    for (const char* argument : {"site1.dat", "--verbose", "-", "-hh"}) {
      SCOPED_TRACE(argument);
      const RunResult run = run_with(program, {argument}, "");
      EXPECT_EQ(plain.status, run.status);
      EXPECT_EQ(plain.out, run.out);
      EXPECT_EQ(plain.err, run.err);
    }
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
  const Program& col = k_programs[0];
  const Program& mac = k_programs[1];
  const Case cases[] = {
      {col,
       {true, true},
       {"Usage: colreformat\n", "colreformat --check FILE...\n", "console",
        "NAME_col", "NAME_com", "NAME_bar", "TABSIZE", "ends with CR LF",
        "  0 ", "  1 ", "  -1 ", "255", "man colreformat\n"},
       {"UMASK", "NAME_tab", "RETURN", "colreformat-mac"}},
      {col, {false, false}, {"NAME_col", "TABSIZE", "255"}, {"UMASK", "man "}},
      {mac,
       {true, true},
       {"Usage: colreformat-mac\n", "NAME_tab", "NAME_com", "NAME_bar",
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
      EXPECT_LE(line.size(), 79u) << line;
    }
    EXPECT_EQ('\n', text.back());
  }
}

}  // namespace
}  // namespace reformat
