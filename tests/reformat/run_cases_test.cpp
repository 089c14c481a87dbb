// Whole runs, one case folder each, for both programs. A case folder holds
//   answers        the console input
//   in/            files put into the run's empty folder first
//   console        what the console shows (colreformat's texts, LF)
//   errors         the error stream (missing: empty)
//   status         the exit status (missing: 0)
//   out/           every file the run writes, as colreformat-mac writes it
// and, where colreformat-mac differs by more than the rules below,
// console.mac, errors.mac, status.mac or out.mac/.
//
// From the colreformat form, colreformat-mac's is its introduction, its
// scaling prompt, "_tab" for "_col", and after a failure report its
// closing question. colreformat ends every written line with CR LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "io/runtime.h"
#include "reformat/check.h"
#include "reformat/flavor.h"
#include "reformat/load.h"
#include "reformat/reader_context.h"
#include "reformat/run.h"
#include "reformat/series_table.h"
#include "reformat/statement.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/scratch.h"

namespace reformat {
namespace {

namespace fs = std::filesystem;

const fs::path k_cases = REFORMAT_CASES_DIR;

using test_support::files_in;
using test_support::slurp;

std::string replace_all(std::string text, const std::string& from,
                        const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string crlf(const std::string& text) {
  return replace_all(text, "\n", "\r\n");
}

// Lines of a flavour's dialogue as a run writes them on the console, with
// LF line ends.
std::string console_text(std::span<const std::string_view> lines) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream errors;
  io::Runtime runtime(mac_flavor().io, in, out, errors);
  for (const std::string_view line : lines) {
    write_line(runtime, io::k_console_unit, line);
  }
  return out.str();
}

// The console of colreformat-mac for the same run: its own introduction,
// scaling prompt and column file suffix, as its flavour holds them.
std::string mac_console(std::string text) {
  const Flavor plain = colreformat_flavor();
  const Flavor mac = mac_flavor();
  text = replace_all(text, console_text(plain.introduction),
                     console_text(mac.introduction));
  text = replace_all(text, console_text(plain.scale_prompt),
                     console_text(mac.scale_prompt));
  return replace_all(text, std::string(plain.first_suffix),
                     std::string(mac.first_suffix));
}

struct Expected {
  std::string console;
  std::string errors;
  int status = 0;
  std::map<std::string, std::string> files;
};

std::string read_or(const fs::path& path, const std::string& otherwise) {
  return fs::exists(path) ? slurp(path) : otherwise;
}

Expected expected_for(const fs::path& dir, bool is_mac) {
  Expected want;
  want.status = std::stoi(read_or(dir / "status", "0"));
  want.console = slurp(dir / "console");
  want.errors = read_or(dir / "errors", "");
  const auto out = files_in(dir / "out");
  if (!is_mac) {
    want.console = crlf(want.console);
    for (const auto& [name, bytes] : out) {
      want.files[name] = crlf(bytes);
    }
    return want;
  }
  want.status =
      std::stoi(read_or(dir / "status.mac", std::to_string(want.status)));
  want.console = mac_console(want.console);
  if (want.status == -1) {
    want.console += "Press RETURN to quit the program.";
  }
  want.console = read_or(dir / "console.mac", want.console);
  want.errors = read_or(dir / "errors.mac", want.errors);
  if (fs::is_directory(dir / "out.mac")) {
    want.files = files_in(dir / "out.mac");
  } else {
    for (const auto& [name, bytes] : out) {
      want.files[replace_all(name, "_col", "_tab")] = bytes;
    }
  }
  return want;
}

struct Case {
  std::string name;
  bool is_mac;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name << (c.is_mac ? " (colreformat-mac)" : " (colreformat)");
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const auto& entry : fs::directory_iterator(k_cases)) {
    if (entry.is_directory()) {
      cases.push_back({entry.path().filename().string(), false});
      cases.push_back({entry.path().filename().string(), true});
    }
  }
  std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) {
    return a.name != b.name ? a.name < b.name : a.is_mac < b.is_mac;
  });
  return cases;
}

// The findings after which the reading by line may read a file otherwise
// than the classic reading; without any, both must write the same bytes.
bool reads_the_same_by_line(const fs::path& folder) {
  static const std::set<std::string_view> k_settled = {
      "sign-lost",      "runs-on",       "year-jump",
      "early-end",      "blank-as-zero", "values-skipped",
      "marker-skipped", "lost-at-end",   "duplicate-id"};
  for (const auto& entry : fs::directory_iterator(folder)) {
    const FileReport report =
        check_file(colreformat_flavor(), entry.path().string());
    for (const Finding& finding : report.findings) {
      if (k_settled.count(finding.id) != 0) {
        return false;
      }
    }
  }
  return true;
}

void run_case(const Case& c, const fs::path& case_dir,
              const RunOptions& options);

class RunCase : public ::testing::TestWithParam<Case> {};

// Each case as it stands, and read by line where its inputs have none of
// the findings that the reading by line settles otherwise.
TEST_P(RunCase, MatchesByteForByte) {
  const Case& c = GetParam();
  const fs::path case_dir = k_cases / c.name;
  for (const bool by_line : {false, true}) {
    if (by_line && fs::is_directory(case_dir / "in") &&
        !reads_the_same_by_line(case_dir / "in")) {
      continue;
    }
    SCOPED_TRACE(by_line ? "read by line" : "read the classic way");
    RunOptions options;
    options.by_line = by_line;
    run_case(c, case_dir, options);
  }
}

void run_case(const Case& c, const fs::path& case_dir,
              const RunOptions& options) {
  const test_support::ScratchFolder scratch("run_case_" + c.name +
                                            (c.is_mac ? "_mac" : ""));
  const fs::path& work = scratch.path();
  const auto inputs = files_in(case_dir / "in");
  for (const auto& [name, bytes] : inputs) {
    std::ofstream(work / name, std::ios::binary) << bytes;
  }
  std::istringstream answers(slurp(case_dir / "answers"));
  std::ostringstream console;
  std::ostringstream errors;
  const fs::path home = fs::current_path();
  fs::current_path(work);
  const int status = run(c.is_mac ? mac_flavor() : colreformat_flavor(),
                         answers, console, errors, nullptr, options);
  fs::current_path(home);

  const Expected want = expected_for(case_dir, c.is_mac);
  EXPECT_EQ(want.status, status);
  EXPECT_EQ(want.console, console.str());
  EXPECT_EQ(want.errors, errors.str());
  auto got = files_in(work);
  // Inputs that the run was not expected to write stay as they were.
  for (const auto& [name, bytes] : inputs) {
    if (want.files.count(name) == 0) {
      SCOPED_TRACE("input " + name);
      EXPECT_EQ(bytes, got[name]);
      got.erase(name);
    }
  }
  for (const auto& [name, bytes] : want.files) {
    SCOPED_TRACE("file " + name);
    ASSERT_EQ(1u, got.count(name));
    EXPECT_EQ(bytes, got[name]);
    got.erase(name);
  }
  for (const auto& [name, bytes] : got) {
    ADD_FAILURE() << "unexpected file " << name;
  }
}

// A pipe cannot be read a second time: the run must end with a report, not
// normally with a column file of missing values. Stepping back over the line
// that opens a compact series works, since that line is still held.
TEST(RunFromAPipe, EndsWithAReport) {
  if (!test_platform::k_has_named_pipes) {
    GTEST_SKIP() << "named pipes made by mkfifo are POSIX only";
  }
  const struct {
    std::string input;
    const char* statement;
  } cases[] = {
      {"SITE01011950   110   142   128   999\n", "REWIND"},
      {slurp(k_cases / "typical_run" / "in" / "site1.dat"), "REWIND"},
  };
  for (const auto& c : cases) {
    for (const bool is_mac : {false, true}) {
      SCOPED_TRACE(std::string(c.statement) +
                   (is_mac ? " colreformat-mac" : " colreformat"));
      const test_support::ScratchFolder scratch("run_pipe");
      const fs::path& work = scratch.path();
      const fs::path pipe = work / "pipe.dat";
      ASSERT_EQ(0, test_platform::make_named_pipe(pipe.string()));
      std::thread writer(
          [&] { std::ofstream(pipe, std::ios::binary) << c.input; });
      std::istringstream answers("pipe.dat\nf\nf\n\n");
      std::ostringstream console;
      std::ostringstream errors;
      const fs::path home = fs::current_path();
      fs::current_path(work);
      const int status = run(is_mac ? mac_flavor() : colreformat_flavor(),
                             answers, console, errors);
      fs::current_path(home);
      writer.join();
      EXPECT_EQ(-1, status);
      EXPECT_EQ("? System Error:\n? " + std::string(std::strerror(ESPIPE)) +
                    "\n? " + c.statement + "(UNIT=19,...\n",
                errors.str());
      EXPECT_EQ(std::string::npos, console.str().find("normal termination"));
    }
  }
}

// The answers of a case as options, when they can be written so: the
// input's name, then "t" or "f" for the common period (with its two years,
// FIRST not after LAST), then "t" or "f" for plotting (with its factor).
struct AsOptions {
  std::string file;
  RunOptions options;
};

std::optional<AsOptions> answers_as_options(const fs::path& case_dir) {
  std::istringstream text(slurp(case_dir / "answers"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  std::size_t at = 0;
  const auto next = [&]() -> std::optional<std::string> {
    return at < lines.size() ? std::optional<std::string>(lines[at++])
                             : std::nullopt;
  };
  const auto year = [&]() -> std::optional<std::int32_t> {
    const auto line = next();
    if (!line || line->empty() || line->size() > 4 ||
        line->find_first_not_of("-0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::stoi(*line);
  };
  AsOptions as;
  const auto name = next();
  if (!name || name->empty() || name->find(' ') != std::string::npos) {
    return std::nullopt;
  }
  as.file = name->substr(0, 20);
  const auto common = next();
  if (common != "t" && common != "f") {
    return std::nullopt;
  }
  if (common == "t") {
    const auto first = year();
    const auto last = year();
    if (!first || !last || *first > *last || *last - *first + 1 > 5000) {
      return std::nullopt;
    }
    as.options.period = RunOptions::Period{*first, *last};
  }
  const auto plotting = next();
  if (plotting != "t" && plotting != "f") {
    return std::nullopt;
  }
  if (plotting == "t") {
    const auto scale = year();
    if (!scale) {
      return std::nullopt;
    }
    as.options.scale = *scale;
  }
  return as;
}

bool same_options(const RunOptions& a, const RunOptions& b) {
  return a.period.has_value() == b.period.has_value() &&
         (!a.period || (a.period->first == b.period->first &&
                        a.period->last == b.period->last)) &&
         a.scale == b.scale && a.csv == b.csv;
}

// A case run from the command line: its inputs in a folder of their own
// below the folder the command starts in.
struct FileCase {
  std::string name;
  AsOptions as;
  Expected want;
};

void put_inputs(const fs::path& folder, const std::string& case_name) {
  test_platform::remove_tree(folder);
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files_in(k_cases / case_name / "in")) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
}

// The bar file's name of a case run from the command line.
std::string bar_name_of(const Flavor& flavor, const AsOptions& as) {
  Answers answers;
  set_file_answers(flavor, as.options, as.file, answers);
  return answers.bar_name;
}

// Each file of a run over files that ends normally gets what a dialogue run
// in its folder, given its name and the same answers, writes: the same
// files, byte for byte. A file that is refused or fails gets no file at all
// and the same status, but for a bar file that is there: a refusal. The cases
// that share their options also run as one command, forward and reversed, and
// still write the same files.
TEST(RunFiles, WriteWhatTheDialogueWrites) {
  for (const bool is_mac : {false, true}) {
    SCOPED_TRACE(is_mac ? "colreformat-mac" : "colreformat");
    const Flavor flavor = is_mac ? mac_flavor() : colreformat_flavor();
    std::vector<FileCase> cases;
    for (const Case& c : all_cases()) {
      if (c.is_mac != is_mac) {
        continue;
      }
      if (auto as = answers_as_options(k_cases / c.name)) {
        Expected want = expected_for(k_cases / c.name, is_mac);
        // A bar file that is there refuses the file before anything is
        // written, where the dialogue fails after the column file.
        if (as->options.scale &&
            fs::exists(k_cases / c.name / "in" / bar_name_of(flavor, *as))) {
          want.status = 1;
        }
        if (want.status != 0) {
          want.files.clear();
        }
        cases.push_back({c.name, *as, want});
      }
    }
    ASSERT_GE(cases.size(), 20u);
    const test_support::ScratchFolder scratch("run_files");
    const fs::path& work = scratch.path();
    const fs::path home = fs::current_path();
    const auto check_folder = [&](const FileCase& c) {
      SCOPED_TRACE(c.name);
      auto got = files_in(work / c.name);
      for (const auto& [name, bytes] : files_in(k_cases / c.name / "in")) {
        if (c.want.files.count(name) == 0) {
          EXPECT_EQ(bytes, got[name]) << "input " << name;
          got.erase(name);
        }
      }
      for (const auto& [name, bytes] : c.want.files) {
        EXPECT_EQ(1u, got.count(name)) << name;
        EXPECT_EQ(bytes, got[name]) << name;
        got.erase(name);
      }
      for (const auto& [name, bytes] : got) {
        ADD_FAILURE() << "unexpected file " << name;
      }
    };
    const auto run_command = [&](const std::vector<const FileCase*>& group) {
      std::vector<std::string> files;
      int status = 0;
      for (const FileCase* c : group) {
        put_inputs(work / c->name, c->name);
        files.push_back(c->name + "/" + c->as.file);
        status = c->want.status == -1 || status == -1
                     ? -1
                     : std::max(status, c->want.status);
      }
      std::ostringstream out;
      std::ostringstream err;
      fs::current_path(work);
      EXPECT_EQ(status,
                run_files(flavor, group.front()->as.options, files, out, err));
      fs::current_path(home);
      for (const FileCase* c : group) {
        check_folder(*c);
      }
    };
    for (const FileCase& c : cases) {
      run_command({&c});
    }
    std::vector<bool> grouped(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      std::vector<const FileCase*> group;
      for (std::size_t j = i; j < cases.size(); ++j) {
        if (!grouped[j] &&
            same_options(cases[i].as.options, cases[j].as.options)) {
          grouped[j] = true;
          group.push_back(&cases[j]);
        }
      }
      if (group.size() > 1) {
        SCOPED_TRACE("one command from " + group.front()->name);
        run_command(group);
        std::reverse(group.begin(), group.end());
        run_command(group);
      }
    }
  }
}

// A run fills only the cells it reads. Over the cases, every cell that the
// outputs read (the span's rows of the series' columns, and the rows that
// the common period and plotting use) is the same as in the model, whose
// tables are filled whole before the run.
TEST(TableFill, WhereUsedReadsAsTheModel) {
  const Flavor flavor = mac_flavor();
  const test_support::ScratchFolder scratch("table_fill");
  const fs::path& work = scratch.path();
  const fs::path home = fs::current_path();
  int compared = 0;
  for (const Case& c : all_cases()) {
    const auto as = answers_as_options(k_cases / c.name);
    if (c.is_mac || !as) {
      continue;
    }
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<SeriesTable>> tables;
    Answers answers;
    for (const TableFill fill :
         {TableFill::where_used, TableFill::everything}) {
      put_inputs(work, c.name);
      auto table = std::make_unique<SeriesTable>(fill);
      std::istringstream no_answers;
      std::ostringstream console;
      std::ostringstream errors;
      fs::current_path(work);
      {
        io::Runtime runtime(flavor.io, no_answers, console, errors);
        ReaderContext context(runtime, flavor.format);
        try {
          set_file_answers(flavor, as->options, as->file, answers);
          load_and_write(context, *table, answers);
          require(runtime, runtime.close_all_units());
        } catch (const io::RunEnd&) {
        }
      }
      fs::current_path(home);
      tables.push_back(std::move(table));
    }
    const SeriesTable& used = *tables[0];
    const SeriesTable& model = *tables[1];
    const int columns = std::clamp(model.series_count, 0, k_table_columns);
    const int rows = std::clamp(
        model.table_last_year - model.table_first_year + 1, 0, k_table_rows);
    if (model.series_count > k_table_columns || rows == k_table_rows) {
      continue;  // refused before the tables are used
    }
    ++compared;
    int work_rows = answers.plotting ? rows : 0;
    work_rows =
        std::max(work_rows, std::min(answers.common_rows(), k_table_rows));
    for (int row = 1; row <= rows; ++row) {
      ASSERT_EQ(
          0, std::memcmp(used.value_table.row(row), model.value_table.row(row),
                         sizeof(float) * static_cast<std::size_t>(columns)))
          << "value_table row " << row;
    }
    for (int row = 1; row <= work_rows; ++row) {
      ASSERT_EQ(0,
                std::memcmp(used.work_table.row(row), model.work_table.row(row),
                            sizeof(float) * static_cast<std::size_t>(columns)))
          << "work_table row " << row;
    }
  }
  EXPECT_GE(compared, 15);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name + (info.param.is_mac ? "_mac" : "");
  std::replace_if(
      name.begin(), name.end(),
      [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; },
      '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCase, ::testing::ValuesIn(all_cases()),
                         case_name);

}  // namespace
}  // namespace reformat
