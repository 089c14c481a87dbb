// The runtime of a run: the unit table, whose numbered units are connected
// to text files (unit.cpp: whole-line records and positioning), the console
// (console.cpp), and the two ways a run ends (failure_report.cpp).
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/console_editor.h"
#include "io/file.h"
#include "io/outcome.h"
#include "io/settings.h"

namespace io {

// Thrown by report_failure and stop_run; only the program's run() catches
// it, so nothing below calls exit and a test can inspect how a run ended.
struct RunEnd {
  int status;
  Outcome failure = {};  // what ended the run after a failure report
};

// What the reads of a unit have met so far, since its open or rewind.
struct ReadFacts {
  long records = 0;      // records read: the number of the last line read
  bool cr_seen = false;  // a CR was dropped from a record
  bool lf_seen = false;  // a record ended with LF
};

class Unit;

class Runtime {
 public:
  // With an editor, console answers are typed through it and the console
  // input stream is not read.
  Runtime(const Settings& settings, std::istream& console_in,
          std::ostream& console_out, std::ostream& error_stream,
          ConsoleEditor* editor = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const Settings& settings() const { return settings_; }

  // status: "OLD", "NEW" or "UNKNOWN" (empty means "UNKNOWN"); action:
  // "READ" or empty. Both compare without case, trailing blanks removed.
  Outcome open_unit(int unit, std::string_view name,
                    std::string_view status = "UNKNOWN",
                    std::string_view action = "");
  Outcome close_unit(int unit);
  Outcome rewind_unit(int unit);
  Outcome backspace_unit(int unit);
  Outcome close_all_units();
  bool is_connected(int unit) const;
  // With whole_files: gives each file written so far its own name, in the
  // order they were opened, with no stop in between; the units are closed
  // already.
  Outcome put_files_in_place();

  // The record is the line without its terminator; end of file leaves
  // record empty. k_console_unit reads a line of the console input.
  Outcome read_record(int unit, std::string& record);
  // The same read for a caller that keeps only the first line.size()
  // characters of a record, with blanks after a shorter one: a record that
  // needs no CR dropped (but the one before its LF) nor TAB expanded goes
  // straight from the unit's input into line; any other takes scratch on
  // the way.
  Outcome read_record(int unit, std::span<char> line, std::string& scratch);
  Outcome write_record(int unit, std::string_view record, bool keep_open);
  // Room for a record built where a file unit holds its output, by a writer
  // that would otherwise copy it there: size characters from the pointer
  // on, of which the first kept are those the last call since the record's
  // start gave. Null for the console or a unit not connected, whose records
  // go by write_record. Throws std::bad_alloc when memory runs out.
  char* record_room(int unit, std::size_t size, std::size_t kept);
  // The record of length characters at the unit's room ends, as
  // write_record would write the same characters.
  Outcome end_record_in_room(int unit, std::size_t length, bool keep_open);
  // Nothing read when the unit is not connected.
  ReadFacts read_facts(int unit);
  // What the next console read asks for; later reads ask for text again.
  void expect_console_answer(ConsoleAnswer answer) { next_answer_ = answer; }

  // One line on the error stream: after the message label, when there is
  // one.
  void write_message(std::string_view message);
  // Close every unit, write the three-line report to the error stream, wait
  // for RETURN where the flavour asks for it, and end the run with -1. With
  // a message label, the report is one line and there is no wait.
  [[noreturn]] void report_failure(const Outcome& outcome);
  // End the run: the message (unless empty or a single blank) goes to the
  // error stream, every unit is closed, and the run ends with status.
  [[noreturn]] void stop_run(std::string_view message, int status = 0);

 private:
  Outcome read_console_record(std::string& record);
  Outcome write_console_record(std::string_view record, bool keep_open);
  bool read_console_line(ConsoleAnswer answer, std::string& line);
  void write_held_prompt();
  Unit* find(int unit);
  Outcome read_open_keywords(int unit, const std::string& name,
                             std::string_view status, std::string_view action,
                             file::OpenRequest& request);
  Outcome open_file(int unit, const std::string& name,
                    const file::OpenRequest& request, int& fd,
                    file::Kind& kind);
  Outcome connect(int unit, const std::string& name, int fd, bool read_only,
                  bool regular);
  Outcome open_whole_file(int unit, const std::string& name,
                          const file::OpenRequest& request);
  void remove_temporary_files();

  Settings settings_;
  std::istream& console_in_;
  std::ostream& console_out_;
  std::ostream& error_stream_;
  ConsoleEditor* editor_;
  ConsoleAnswer next_answer_ = ConsoleAnswer::text;
  // With an editor: the open line of the console, held back so that the
  // editor shows it as its prompt and keeps it on a redraw.
  std::string held_prompt_;
  bool console_ended_ = false;  // the editor met the end of the input
  std::map<int, std::unique_ptr<Unit>> units_;
  // With whole_files: the files written under a temporary name, in the
  // order they were opened, and the unit of each.
  struct Written {
    int unit;
    file::Temporary file;
  };
  std::vector<Written> temporaries_;
  // The unit found last, until a unit is opened or closed.
  int found_number_ = 0;
  Unit* found_ = nullptr;
};

// The three lines of a failure report, each ended by LF.
std::string failure_report_text(const Outcome& outcome, SystemTexts texts);
// The report's own words for the failure: its second line, without "? ".
std::string failure_text(const Outcome& outcome, SystemTexts texts);

}  // namespace io
