#include "reformat/command_line.h"

#include <ostream>
#include <string_view>

#include "io/runtime.h"
#include "reformat/check.h"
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

std::string usage_lines(const Flavor& flavor) {
  const std::string_view name = flavor.program_name;
  return join({"Usage: ", name, "\n", "       ", name, " --check FILE...\n",
               "       ", name, " --help | -h | --version\n"});
}

std::string usage_part(const Flavor& flavor) {
  return join(
      {usage_lines(flavor), "\n", "Without arguments, ", flavor.program_name,
       " asks on the console for an input\n"
       "file, a common period and plotting, and turns a raw measurement file\n"
       "into a column file for a spreadsheet. The answers may come from a "
       "file\n"
       "or a pipe, one a line.\n"});
}

std::string files_part(const Flavor& flavor) {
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
       "Every line written ends with ",
       crlf ? "CR LF" : "LF", ".\n"});
}

std::string environment_part(const Flavor& flavor, const SystemFacts& system) {
  std::string text =
      "\nEnvironment:\n"
      "  TABSIZE    tab interval of input lines (default 8)\n";
  if (flavor.io.permissions_from_umask && system.has_file_modes) {
    text +=
        "  UMASK      octal permission bits of created files (default 0664\n"
        "             less the file-creation mask)\n";
  }
  return text;
}

std::string status_part(const Flavor& flavor) {
  return join(
      {"\nExit status:\n"
       "  0          a normal end\n"
       "  1          the file or the common period was refused, with "
       "a message\n"
       "  -1         a failure report on the error stream",
       flavor.io.wait_after_failure ? ", then a wait for RETURN" : "",
       "\n             (255 in a POSIX shell)\n"});
}

std::string options_part(const Flavor& flavor, const SystemFacts& system) {
  std::string text =
      "\nOptions:\n"
      "  --check FILE...  read each FILE as a run reads it, write no file, "
      "and\n"
      "                   report every line that a run misreads, one line\n"
      "                   each (FILE:LINE: warning: MESSAGE [check-id]), then\n"
      "                   a summary line per FILE. Status 0: nothing found;\n"
      "                   1: a warning; 2: an error, a file that cannot be\n"
      "                   read, or a wrong option\n"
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

}  // namespace

CommandLine read_command_line(std::span<const char* const> arguments) {
  bool is_check = false;
  for (std::string_view argument : arguments) {
    if (argument == "--") {
      break;
    }
    if (argument == "--help" || argument == "-h") {
      return {Request::help, {}, {}};
    }
    if (argument == "--version") {
      return {Request::version, {}, {}};
    }
    is_check =
        is_check || argument == "--check" || argument.starts_with("--check=");
  }
  if (!is_check) {
    return {};
  }
  CommandLine line{Request::check, {}, {}};
  bool options_ended = false;
  for (std::string_view argument : arguments) {
    if (options_ended || argument == "-" || !argument.starts_with("-")) {
      line.files.emplace_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument.starts_with("--check=")) {
      return {Request::wrong, {}, "option '--check' takes no value"};
    } else if (argument != "--check") {
      return {
          Request::wrong, {}, "unknown option '" + std::string(argument) + "'"};
    }
  }
  if (line.files.empty()) {
    return {Request::wrong, {}, "option '--check' needs at least one FILE"};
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
                 io::ConsoleEditor* editor) {
  const std::span<const char* const> arguments(
      argv + (argc > 0 ? 1 : 0),
      argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  const CommandLine line = read_command_line(arguments);
  switch (line.request) {
    case Request::help:
      return write_text(flavor, help_text(flavor, this_system()), in, out, err);
    case Request::version:
      return write_text(flavor, version_text(flavor), in, out, err);
    case Request::check:
      return check_files(flavor, line.files, out);
    case Request::wrong:
      err << flavor.program_name << ": " << line.problem << '\n'
          << usage_lines(flavor) << std::flush;
      return 2;
    case Request::dialogue:
      break;
  }
  return run(flavor, in, out, err, editor);
}

}  // namespace reformat
