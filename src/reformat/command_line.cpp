/*
 * Reads the command line into a request and carries it out. program_main drops argv[0] and calls
 * read_command_line, which first looks for --help or --version before any "--". Then
 * read_arguments collects the files and options in order, and settle_request chooses between the
 * check, the files run and the dialogue. Any problem turns the request into wrong, with the
 * message. Help and version text go out through an io::Runtime, so their lines end as the
 * flavour's do. A files run or a dialogue run may wait for RETURN before its status is returned.
 */
#include "reformat/command_line.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

#include "io/runtime.h"
#include "reformat/check.h"
#include "reformat/dialogue.h"
#include "reformat/run.h"
#include "reformat/version.h"

namespace reformat {
namespace {

std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) {
    text += part;
  }
  return text;
}

// Also written to the error stream after a wrong-option message, not only within the help.
std::string usage_lines(const Flavor& flavor) {
  const std::string_view name = flavor.program_name;
  return join({"Usage: ", name,
               " [--period FIRST:LAST] [--plot FACTOR] [--csv] FILE...\n",
               "       ", name, " [--csv]\n", "       ", name,
               " --check FILE...\n", "       ", name,
               " --help | -h | --version\n"});
}

std::string usage_part(const Flavor& flavor) {
  return join(
      {usage_lines(flavor), "\n", "Without a FILE, ", flavor.program_name,
       " asks on the console for an input file,\n"
       "a common period and plotting, and turns a raw measurement file into a\n"
       "column file for a spreadsheet. The answers may come from a file or a\n"
       "pipe, one a line. With FILEs, each is turned in turn, without "
       "questions:\n"
       "--period and --plot give the answers, and the files are written in "
       "each\n"
       "FILE's own folder. They appear whole when the FILE's run ends, or not "
       "at\n"
       "all: a FILE refused, failed or stopped part way (Ctrl-C, a closed\n"
       "terminal or pipe) leaves no new file, and the earlier files of their\n"
       "names as they were; the FILEs finished before it keep theirs.\n"});
}

std::string files_part(const Flavor& flavor) {
  // The help names the line end that the flavour writes, CR LF or LF.
  const bool crlf = flavor.io.line_end == io::LineEnd::crlf;
  return join(
      {"\nFiles written, for the input file NAME.dat in the current folder:\n"
       "  NAME",
       flavor.first_suffix,
       "   the column file, always\n"
       "  NAME_com   the common-period file, when a common period is asked "
       "for\n"
       "  NAME_bar   the bar file, when plotting is asked for; it must not "
       "exist\n"
       "             (with FILEs, a FILE whose bar file exists is refused)\n"
       "  NAME.csv   the series as read, in CSV, with --csv\n"
       "Every line written ends with ",
       crlf ? "CR LF" : "LF", ".\n"});
}

std::string environment_part(const Flavor& flavor, const SystemFacts& system) {
  std::string text =
      "\nEnvironment:\n"
      "  TABSIZE    tab interval of input lines (default 8)\n";
  // The UMASK line appears only when the flavour takes permissions from the umask and the system
  // has file modes.
  if (flavor.io.permissions_from_umask && system.has_file_modes) {
    text +=
        "  UMASK      octal permission bits of created files (default 0664\n"
        "             less the file-creation mask)\n";
  }
  return text;
}

std::string status_part(const Flavor& flavor) {
  // The wait clause appears only for a flavour that waits after a failure.
  return join(
      {"\nExit status:\n"
       "  0          a normal end; with FILEs, every file written\n"
       "  1          the file or the common period was refused, with "
       "a message\n"
       "  -1         a failure report on the error stream",
       flavor.io.wait_after_failure ? ", then a wait for RETURN" : "",
       "\n             (255 in a POSIX shell); with FILEs, a file failed\n"
       "  2          a wrong option\n"});
}

std::string options_part(const Flavor& flavor, const SystemFacts& system) {
  std::string text =
      "\nOptions:\n"
      "  --period FIRST:LAST  a common period (the answers t, FIRST, LAST)\n"
      "  --plot FACTOR    plotting, with this scaling factor (t, FACTOR)\n"
      "  --csv            also write NAME.csv: a year column, one column per\n"
      "                   series, an empty cell for a missing value\n"
      "  --check FILE...  read each FILE as a run reads it, write no file, "
      "and\n"
      "                   report every line that a run misreads, one line\n"
      "                   each (FILE:LINE: warning: MESSAGE [check-id]), then\n"
      "                   a summary line per FILE. Status 0: nothing found;\n"
      "                   1: a warning; 2: an error, a file that cannot be\n"
      "                   read, or a wrong option\n"
      "  --by-line        with a run, the dialogue or --check: read each data\n"
      "                   line by its own identifier and year; a series ends\n"
      "                   at its end marker, before a line that names another\n"
      "                   identifier, or at the end of the file, and a later\n"
      "                   piece of a sample joins its column\n"
      "  -h, --help       print this text and exit\n"
      "  --version        print the name and version and exit\n";
  if (system.has_manual_pages) {
    text += join({"\nSee the manual page: man ", flavor.program_name, "\n"});
  }
  return text;
}

// Writes text line by line to the console, each line with the flavour's
// line end, as every other line of the program reaches it.
int write_text(const Flavor& flavor, const std::string& text, std::istream& in,
               std::ostream& out, std::ostream& err) {
  // Each piece up to a '\n' is written as one record without the LF; "a\nb\n" gives the records
  // "a" and "b", and the final LF leaves no empty record. A RunEnd thrown while writing ends it
  // with its status.
  io::Runtime runtime(flavor.io, in, out, err);
  try {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      if (io::Outcome written = runtime.write_record(
              io::k_console_unit, rest.substr(0, end), false);
          !written) {
        runtime.report_failure(written);
      }
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  } catch (const io::RunEnd& end) {
    return end.status;
  }
  return 0;
}

// A whole number: an optional sign and at most nine digits.
bool read_whole_number(std::string_view text, std::int32_t& value) {
  // A sign alone leaves the text empty and is refused, as is a second sign such as "+-5"; nine
  // digits keep the magnitude below 10^9, inside int32, so "-0042" gives -42.
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) {
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  std::int32_t magnitude = 0;
  for (const char c : text) {
    magnitude = magnitude * 10 + (c - '0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// FIRST:LAST, a common period that a run takes. Returns what is wrong.
std::string read_period(std::string_view text, RunOptions& options) {
  // Splits at the first colon, so "1900:1950:3" fails: "1950:3" is not all digits.
  const std::size_t colon = text.find(':');
  RunOptions::Period period{};
  if (colon == std::string_view::npos ||
      !read_whole_number(text.substr(0, colon), period.first) ||
      !read_whole_number(text.substr(colon + 1), period.last)) {
    return "option '--period' takes FIRST:LAST, two years: '" +
           std::string(text) + "'";
  }
  if (period.first > period.last) {
    return "option '--period': FIRST must not be after LAST: '" +
           std::string(text) + "'";
  }
  // Computed in 64 bits, as -999999999:999999999 would overflow int32; 1901:2000 gives 100 years.
  if (std::int64_t{period.last} - period.first + 1 > k_longest_common_period) {
    return "option '--period': the period must not exceed " +
           std::to_string(k_longest_common_period) + " years: '" +
           std::string(text) + "'";
  }
  options.period = period;
  return {};
}

// FACTOR, as the dialogue's four characters allow it. Returns what is
// wrong.
std::string read_scale(std::string_view text, RunOptions& options) {
  std::int32_t scale = 0;
  if (!read_whole_number(text, scale) || scale < -999 || scale > 9999) {
    return "option '--plot' takes a whole number from -999 to 9999: '" +
           std::string(text) + "'";
  }
  options.scale = scale;
  return {};
}

// A window that Explorer opened for the program alone closes when the
// program ends: it waits for RETURN first, so that its report can be read.
int keep_window_open(const ConsoleFacts& console, int status, std::istream& in,
                     std::ostream& out) {
  // keeps_window_open decides from the console facts; getline also returns at the end of the
  // input, so the wait never blocks a closed stream.
  if (keeps_window_open(console)) {
    out << "Press RETURN to close this window." << std::flush;
    std::string line;
    std::getline(in, line);
  }
  return status;
}

}  // namespace

namespace {

// --help and --version answer before anything else is read, wherever they
// stand before "--".
std::optional<Request> help_or_version(std::span<const char* const> arguments) {
  // The first of help or version met wins; after "--", "-h" is a file name.
  for (std::string_view argument : arguments) {
    if (argument == "--") {
      break;
    }
    if (argument == "--help" || argument == "-h") {
      return Request::help;
    }
    if (argument == "--version") {
      return Request::version;
    }
  }
  return std::nullopt;
}

// The files and options in the order given; what is wrong with them, or
// empty.
std::string read_arguments(std::span<const char* const> arguments,
                           CommandLine& line, bool& is_check) {
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // "-" alone, any argument not starting with '-', and everything after "--" are files, kept in
    // the given order.
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      line.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // "--name=value" splits at the first '='; "--csv=" still has a value, though an empty one, and
    // is refused.
    const std::size_t equals = argument.find('=');
    const std::string name(argument.substr(0, equals));
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    }
    // These three are flags; the chained conditional chooses which one to set.
    if (name == "--check" || name == "--csv" || name == "--by-line") {
      if (value) {
        return "option '" + name + "' takes no value";
      }
      (name == "--check" ? is_check
       : name == "--csv" ? line.options.csv
                         : line.options.by_line) = true;
      continue;
    }
    if (name != "--period" && name != "--plot") {
      return "unknown option '" + std::string(argument) + "'";
    }
    // A value is taken from the next argument whatever it starts with, so "--plot -5" reads -5.
    if (!value) {
      if (i + 1 == arguments.size()) {
        return "option '" + name + "' needs a value";
      }
      value = arguments[++i];
    }
    // A later --period or --plot overrides the earlier one, as each writes the same option.
    std::string problem = name == "--period" ? read_period(*value, line.options)
                                             : read_scale(*value, line.options);
    if (!problem.empty()) {
      return problem;
    }
  }
  return {};
}

// What the options and files ask for together; what is wrong with them, or
// empty.
std::string settle_request(CommandLine& line, bool is_check) {
  // Names the first writing option given, in the order period, plot, csv; --by-line is not one and
  // may go with --check.
  const char* const writing = line.options.period  ? "--period"
                              : line.options.scale ? "--plot"
                              : line.options.csv   ? "--csv"
                                                   : nullptr;
  if (is_check) {
    if (writing != nullptr) {
      return std::string("option '--check' writes no file: it takes no '") +
             writing + "'";
    }
    if (line.files.empty()) {
      return "option '--check' needs at least one FILE";
    }
    line.request = Request::check;
  } else if (!line.files.empty()) {
    line.request = Request::files;
  } else if (line.options.period || line.options.scale) {
    return std::string("option '") + writing + "' needs a FILE";
  }
  return {};
}

}  // namespace

CommandLine read_command_line(std::span<const char* const> arguments) {
  // Help and version leave the files and options empty, and the other arguments, even wrong ones,
  // are not read.
  if (const std::optional<Request> request = help_or_version(arguments)) {
    return {*request, {}, {}, {}};
  }
  CommandLine line;
  bool is_check = false;
  std::string problem = read_arguments(arguments, line, is_check);
  if (problem.empty()) {
    problem = settle_request(line, is_check);
  }
  if (!problem.empty()) {
    // A problem drops the files and options read so far.
    return CommandLine{Request::wrong, {}, {}, std::move(problem)};
  }
  return line;
}

Request read_request(std::span<const char* const> arguments) {
  return read_command_line(arguments).request;
}

std::string help_text(const Flavor& flavor, const SystemFacts& system) {
  return usage_part(flavor) + files_part(flavor) +
         environment_part(flavor, system) + status_part(flavor) +
         options_part(flavor, system);
}

std::string version_text(const Flavor& flavor) {
  return join({flavor.program_name, " ", k_version, "\n"});
}

int program_main(int argc, const char* const argv[], const Flavor& flavor,
                 std::istream& in, std::ostream& out, std::ostream& err,
                 io::ConsoleEditor* editor, const ConsoleFacts& console) {
  // With argc 0 or 1 the span is empty.
  const std::span<const char* const> arguments(
      argv + (argc > 0 ? 1 : 0),
      argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  const CommandLine line = read_command_line(arguments);
  switch (line.request) {
    case Request::help:
      return write_text(flavor, help_text(flavor, this_system()), in, out, err);
    case Request::version:
      return write_text(flavor, version_text(flavor), in, out, err);
    case Request::check: {
      // The check takes only --by-line from the options; fast_data_lines keeps its default.
      CheckOptions options;
      options.by_line = line.options.by_line;
      return check_files(flavor, line.files, out, options);
    }
    case Request::files:
      return keep_window_open(
          console, run_files(flavor, line.options, line.files, out, err), in,
          out);
    case Request::wrong:
      // A wrong command line writes the program name, the problem and the usage lines to the error
      // stream, with status 2.
      err << flavor.program_name << ": " << line.problem << '\n'
          << usage_lines(flavor) << std::flush;
      return 2;
    case Request::dialogue:
      break;
  }
  // The dialogue is the only request that falls through the switch to here.
  const int status = run(flavor, in, out, err, editor, line.options);
  // colreformat-mac has asked for RETURN after a failure report already.
  if (status == -1 && flavor.io.wait_after_failure) {
    return status;
  }
  // In every other case the window may be kept open with the run's status.
  return keep_window_open(console, status, in, out);
}

}  // namespace reformat
