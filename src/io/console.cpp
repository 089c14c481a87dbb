// The console unit: answers read a line at a time, through the line editor
// where there is one, and records written to the console output at once.
#include <cerrno>
#include <istream>
#include <ostream>
#include <utility>

#include "io/runtime.h"
#include "io/unit.h"

namespace io {

Outcome Runtime::read_console_record(std::string& record) {
  record.clear();
  const ConsoleAnswer answer = std::exchange(next_answer_, ConsoleAnswer::text);
  std::string line;
  if (!read_console_line(answer, line)) {
    // Nothing was extracted: the console input is at its end.
    return Outcome::end_of_file("READ", k_console_unit);
  }
  return guard_allocation("READ", k_console_unit, [&] {
    (void)append_line_bytes(record, line.data(), line.size(),
                            settings_.tab_size);
    return Outcome::completed();
  });
}

// One line of the console input, without its line end; false at the end of
// the input. Through the editor, the held prompt is the editor's prompt; once
// the editor has met the end of the input, every later read meets it at once.
bool Runtime::read_console_line(ConsoleAnswer answer, std::string& line) {
  if (editor_ == nullptr) {
    console_out_.flush();
    return static_cast<bool>(std::getline(console_in_, line));
  }
  if (console_ended_) {
    write_held_prompt();
    return false;
  }
  console_out_.flush();
  const std::string prompt = std::exchange(held_prompt_, std::string());
  if (!editor_->read_line(prompt, answer, line)) {
    console_ended_ = true;
    return false;
  }
  return true;
}

// Each console record, a kept-open prompt included, reaches the terminal at
// once: the user must see a prompt before the program waits for the answer.
// Only with an editor is a kept-open record held back, for the editor to show
// as its prompt when the answer is read.
Outcome Runtime::write_console_record(std::string_view record, bool keep_open) {
  if (keep_open && editor_ != nullptr) {
    return guard_allocation("WRITE", k_console_unit, [&] {
      append_written_record(held_prompt_, record, true, settings_);
      return Outcome::completed();
    });
  }
  std::string text = std::exchange(held_prompt_, std::string());
  Outcome held = guard_allocation("WRITE", k_console_unit, [&] {
    append_written_record(text, record, keep_open, settings_);
    return Outcome::completed();
  });
  if (!held) {
    return held;
  }
  console_out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  console_out_.flush();
  if (!console_out_) {
    return Outcome::system_failure(errno != 0 ? errno : EIO, "WRITE",
                                   k_console_unit);
  }
  return Outcome::completed();
}

void Runtime::write_held_prompt() {
  if (!held_prompt_.empty()) {
    console_out_ << std::exchange(held_prompt_, std::string());
  }
  console_out_.flush();
}

}  // namespace io
