// How a run ends: the failure report, in the flavour's words, and the stop.
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "io/runtime.h"

namespace io {
namespace {

// The unit as the report names it: "*" for the console, "INTERNAL" for an internal unit, otherwise
// its number, such as 10.
std::string unit_text(int unit) {
  if (unit == k_console_unit) {
    return "*";
  }
  if (unit == k_internal_unit) {
    return "INTERNAL";
  }
  return std::to_string(unit);
}

std::string system_text(const Outcome& outcome, SystemTexts texts) {
  const int error = outcome.system_error;
  // With the fixed table, ENOTDIR reads like a missing path, and EACCES, EPERM and EISDIR all read
  // "Access Denied."; any other number, and every number under the system's texts, goes to
  // strerror.
  if (texts == SystemTexts::fixed_table) {
    switch (error) {
      case ENOENT:
        return outcome.path_missing
                   ? "The system cannot find the path specified."
                   : "The system cannot find the file specified.";
      case ENOTDIR:
        return "The system cannot find the path specified.";
      case EACCES:
      case EPERM:
      case EISDIR:
        return "Access Denied.";
      case ENOSPC:
        return "There is not enough space on the disk.";
      default:
        break;
    }
  }
  return std::strerror(error);
}

}  // namespace

std::string failure_text(const Outcome& outcome, SystemTexts texts) {
  return outcome.is_system_failure() ? system_text(outcome, texts)
                                     : outcome.message;
}

// Example: a missing file on unit 10 with the fixed table gives "? System Error:", "? The system
// cannot find the file specified." and "? " followed by the statement and "(UNIT=10,...", each on
// its own line.
std::string failure_report_text(const Outcome& outcome, SystemTexts texts) {
  const bool system = outcome.is_system_failure();
  std::string report = "? ";
  report += system ? "System Error:" : "FORTRAN Runtime Error:";
  report += "\n? ";
  report += failure_text(outcome, texts);
  report += "\n? ";
  report += outcome.statement;
  report += "(UNIT=" + unit_text(outcome.unit) + ",...\n";
  return report;
}

void Runtime::write_message(std::string_view message) {
  if (!settings_.message_label.empty()) {
    error_stream_ << settings_.message_label << ": ";
  }
  error_stream_ << message << '\n';
  error_stream_.flush();
}

void Runtime::report_failure(const Outcome& outcome) {
  // Every file is complete on disk before the report and before any wait.
  (void)close_all_units();
  // A prompt held back for the editor goes out first, so the report comes after it on the console.
  write_held_prompt();
  // With a message label set, the failure is one labelled line and the run ends at once, without
  // the wait for RETURN.
  if (!settings_.message_label.empty()) {
    write_message(failure_text(outcome, settings_.system_texts));
    throw RunEnd{-1, outcome};
  }
  error_stream_ << failure_report_text(outcome, settings_.system_texts);
  error_stream_.flush();
  // The wait reads one console line and drops both the outcome and the answer, so the end of the
  // input just lets the run end.
  if (settings_.wait_after_failure) {
    (void)write_console_record("Press RETURN to quit the program.", true);
    std::string line;
    (void)read_console_line(ConsoleAnswer::text, line);
  }
  throw RunEnd{-1, outcome};
}

void Runtime::stop_run(std::string_view message, int status) {
  write_held_prompt();
  // Only an empty message or a single blank writes nothing; any message of two or more characters
  // is written, even two blanks.
  if (message.size() >= 2 || (message.size() == 1 && message[0] != ' ')) {
    write_message(message);
  }
  // Units are closed after the message; a failure to close turns the stop into a failure report,
  // which throws before this RunEnd is reached.
  if (Outcome closed = close_all_units(); !closed) {
    report_failure(closed);
  }
  throw RunEnd{status};
}

}  // namespace io
