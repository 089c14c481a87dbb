#include "io/runtime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "io/file.h"

namespace io {
namespace {

constexpr std::size_t k_block_size = 64 * 1024;

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Status and action words compare without case, trailing blanks removed.
std::string keyword(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  text = last == std::string_view::npos ? std::string_view{}
                                        : text.substr(0, last + 1);
  std::string word(text);
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return word;
}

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

// The first c in [from, end), or end.
const char* find_byte(const char* from, const char* end, char c) {
  const void* found =
      from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from))
                 : nullptr;
  return found != nullptr ? static_cast<const char*>(found) : end;
}

// Appends the bytes of one line to a record: every CR is dropped and a TAB
// becomes blanks up to the next multiple of the tab interval (at least one).
// Most lines have neither, and go over in one piece. True when a CR was
// dropped.
bool append_line_bytes(std::string& record, const char* bytes, std::size_t size,
                       int tab_size) {
  const char* end = bytes + size;
  const char* next_cr = find_byte(bytes, end, '\r');
  const char* next_tab = tab_size != 0 ? find_byte(bytes, end, '\t') : end;
  const bool has_cr = next_cr != end;
  while (bytes < end) {
    const char* plain = std::min(next_cr, next_tab);
    record.append(bytes, plain);
    if (plain == end) {
      break;
    }
    if (plain == next_tab) {
      const std::size_t interval = static_cast<std::size_t>(tab_size);
      record.append(interval - record.size() % interval, ' ');
      next_tab = find_byte(plain + 1, end, '\t');
    } else {
      next_cr = find_byte(plain + 1, end, '\r');
    }
    bytes = plain + 1;
  }
  return has_cr;
}

// The text of a record as it is written: without its CR bytes where the
// flavour leaves them out. Records seldom hold a CR: only those that do are
// copied byte by byte.
void append_record_text(std::string& out, std::string_view record,
                        bool drop_cr) {
  if (drop_cr && std::memchr(record.data(), '\r', record.size()) != nullptr) {
    std::remove_copy(record.begin(), record.end(), std::back_inserter(out),
                     '\r');
  } else {
    out.append(record);
  }
}

}  // namespace

// Storage for the input that a unit holds: it grows, keeping the bytes it
// holds, and what it has not held yet is never cleared, so that a unit
// that reads a small file costs no more than the file.
class InputBlock {
 public:
  char* data() { return bytes_.get(); }
  // At least size bytes, the first kept of them as they were.
  void reserve(std::size_t size, std::size_t kept) {
    if (size <= capacity_) {
      return;
    }
    std::unique_ptr<char[]> grown(new char[size]);
    if (kept > 0) {
      std::memcpy(grown.get(), bytes_.get(), kept);
    }
    bytes_ = std::move(grown);
    capacity_ = size;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
};

// One connected file. Its position is a byte offset in the file; input is
// held in one block, output is held until a block fills or the unit is
// closed, rewound or stepped back. A regular file is read and written at
// explicit offsets; a pipe or device where it stands.
class Unit {
 public:
  Unit(int number, std::string name, int fd, bool read_only, bool regular)
      : number_(number),
        name_(std::move(name)),
        fd_(fd),
        read_only_(read_only),
        regular_(regular) {}
  ~Unit() {
    if (fd_ >= 0) {
      file::close(fd_);
    }
  }

  Outcome read_record(std::string& record, int tab_size);
  Outcome read_record(std::span<char> line, std::string& scratch, int tab_size);
  Outcome write_record(std::string_view record, bool keep_open,
                       const Settings& settings);
  bool read_only() const { return read_only_; }
  const ReadFacts& facts() const { return facts_; }
  Outcome rewind();
  Outcome backspace();
  Outcome close();

 private:
  Outcome take_record(std::string& record, int tab_size);
  Outcome flush(std::string_view statement);
  bool fill_input(int& error);
  void drop_input();
  void mark_record_start(std::int64_t start) {
    record_start_ = start;
    ++facts_.records;
  }
  std::optional<std::int64_t> find_record_start(std::int64_t end, int& error);
  std::int64_t file_offset(std::int64_t offset) const {
    return regular_ ? offset : -1;
  }

  int number_;
  std::string name_;
  int fd_;
  bool read_only_;
  bool regular_;

  // Input held: the first input_size_ bytes of input_, the bytes of the file
  // from input_offset_ on. input_ only grows, so that a block is read into
  // storage that is not cleared first.
  InputBlock input_;
  std::size_t input_size_ = 0;
  std::size_t input_used_ = 0;
  std::int64_t input_offset_ = 0;
  std::int64_t position_ = 0;  // the offset of the next byte to read or write
  // The offset at which the last record read starts, while its bytes are
  // still held; -1 otherwise.
  std::int64_t record_start_ = -1;
  ReadFacts facts_;
  bool at_end_ = false;  // the last read met the end of the file

  std::string output_;
  std::int64_t output_offset_ = 0;
  bool cut_on_write_ = true;
};

void Unit::drop_input() {
  record_start_ = -1;
  input_size_ = 0;
  input_used_ = 0;
  input_offset_ = position_;
}

// Reads the next block after the input held; false at the end of the file
// or on an error (error then holds its number).
bool Unit::fill_input(int& error) {
  const std::int64_t next =
      input_offset_ + static_cast<std::int64_t>(input_size_);
  // The part of a line that the block held moves to the front.
  if (input_size_ > input_used_) {
    std::memmove(input_.data(), input_.data() + input_used_,
                 input_size_ - input_used_);
  }
  input_size_ -= input_used_;
  input_offset_ += static_cast<std::int64_t>(input_used_);
  input_used_ = 0;
  input_.reserve(input_size_ + k_block_size, input_size_);
  const std::int64_t got = file::read(fd_, input_.data() + input_size_,
                                      k_block_size, file_offset(next));
  if (got <= 0) {
    error = got < 0 ? errno : 0;
    return false;
  }
  input_size_ += static_cast<std::size_t>(got);
  return true;
}

namespace {

// The first line.size() characters of text into line, blanks after them.
void fit_into(std::span<char> line, const char* text, std::size_t size) {
  const std::size_t kept = std::min(size, line.size());
  std::memcpy(line.data(), text, kept);
  std::memset(line.data() + kept, ' ', line.size() - kept);
}

}  // namespace

Outcome Unit::read_record(std::span<char> line, std::string& scratch,
                          int tab_size) {
  // The usual record: whole in the input held, with neither CR nor TAB but
  // for the CR of a CR LF line end.
  const char* begin = input_.data() + input_used_;
  const std::size_t available = input_size_ - input_used_;
  const void* found = output_.empty() && !at_end_ && available > 0
                          ? std::memchr(begin, '\n', available)
                          : nullptr;
  if (found != nullptr) {
    const auto length =
        static_cast<std::size_t>(static_cast<const char*>(found) - begin);
    // A line that ends in CR LF reads as the same line without its CR.
    const std::size_t text =
        length > 0 && begin[length - 1] == '\r' ? length - 1 : length;
    if (std::memchr(begin, '\r', text) == nullptr &&
        (tab_size == 0 || std::memchr(begin, '\t', text) == nullptr)) {
      fit_into(line, begin, text);
      mark_record_start(input_offset_ + static_cast<std::int64_t>(input_used_));
      facts_.lf_seen = true;
      facts_.cr_seen = facts_.cr_seen || text != length;
      input_used_ += length + 1;
      position_ = input_offset_ + static_cast<std::int64_t>(input_used_);
      return Outcome::completed();
    }
  }
  Outcome outcome = read_record(scratch, tab_size);
  if (outcome) {
    fit_into(line, scratch.data(), scratch.size());
  }
  return outcome;
}

Outcome Unit::read_record(std::string& record, int tab_size) {
  return guard_allocation("READ", number_,
                          [&] { return take_record(record, tab_size); });
}

Outcome Unit::take_record(std::string& record, int tab_size) {
  record.clear();
  if (!output_.empty()) {
    if (Outcome flushed = flush("READ"); !flushed) {
      return flushed;
    }
  }
  if (at_end_) {
    return Outcome::end_of_file("READ", number_);
  }
  if (input_size_ == 0) {
    input_offset_ = position_;
  }
  const std::int64_t start =
      input_offset_ + static_cast<std::int64_t>(input_used_);
  bool collected = false;
  for (;;) {
    const char* begin = input_.data() + input_used_;
    const std::size_t available = input_size_ - input_used_;
    const void* found =
        available ? std::memchr(begin, '\n', available) : nullptr;
    const std::size_t length =
        found
            ? static_cast<std::size_t>(static_cast<const char*>(found) - begin)
            : available;
    facts_.cr_seen =
        append_line_bytes(record, begin, length, tab_size) || facts_.cr_seen;
    if (static_cast<std::int64_t>(record.size()) > k_longest_record) {
      return Outcome::failure(k_buffer_allocation_failed, "READ", number_);
    }
    collected = collected || length > 0;
    input_used_ += found ? length + 1 : length;
    position_ = input_offset_ + static_cast<std::int64_t>(input_used_);
    if (found) {
      facts_.lf_seen = true;
      break;
    }
    int error = 0;
    if (!fill_input(error)) {
      if (error != 0) {
        return Outcome::system_failure(error, "READ", number_);
      }
      if (!collected) {
        at_end_ = true;
        return Outcome::end_of_file("READ", number_);
      }
      // A last line without a line end is still a record.
      break;
    }
  }
  mark_record_start(start);
  return Outcome::completed();
}

Outcome Unit::write_record(std::string_view record, bool keep_open,
                           const Settings& settings) {
  if (read_only_) {
    return Outcome::failure(k_not_open_for_write, "WRITE", number_);
  }
  if (output_.empty()) {
    drop_input();
    output_offset_ = position_;
  }
  Outcome held = guard_allocation("WRITE", number_, [&] {
    append_record_text(output_, record, settings.drop_cr_on_write);
    if (!keep_open) {
      output_.append(line_end_text(settings.line_end));
    }
    return Outcome::completed();
  });
  if (!held) {
    return held;
  }
  position_ = output_offset_ + static_cast<std::int64_t>(output_.size());
  at_end_ = false;
  if (output_.size() >= k_block_size) {
    return flush("WRITE");
  }
  return Outcome::completed();
}

// Hands the output held to the file. The first data after the cut-on-write
// flag was set also cuts the file there, so the file ends exactly with what
// was written since the open or the rewind. On a failure the output held is
// dropped: it is reported once, by the statement that met it.
Outcome Unit::flush(std::string_view statement) {
  std::size_t done = 0;
  while (done < output_.size()) {
    const std::int64_t offset =
        output_offset_ + static_cast<std::int64_t>(done);
    const std::int64_t put = file::write(
        fd_, output_.data() + done, output_.size() - done, file_offset(offset));
    if (put <= 0) {
      const int error = put < 0 ? errno : EIO;
      output_.clear();
      return Outcome::system_failure(error, statement, number_);
    }
    done += static_cast<std::size_t>(put);
  }
  output_offset_ += static_cast<std::int64_t>(done);
  output_.clear();
  if (done > 0 && cut_on_write_) {
    cut_on_write_ = false;
    if (regular_ && file::cut(fd_, output_offset_) != 0) {
      return Outcome::system_failure(errno, statement, number_);
    }
  }
  return Outcome::completed();
}

// A pipe cannot go back to its start: the rewind fails rather than leave a
// second pass reading nothing.
Outcome Unit::rewind() {
  Outcome flushed = flush("REWIND");
  position_ = 0;
  drop_input();
  facts_ = {};
  at_end_ = false;
  cut_on_write_ = true;
  if (flushed && !regular_ && file::seek_to_start(fd_) != 0) {
    return Outcome::system_failure(errno, "REWIND", number_);
  }
  return flushed;
}

// The start of the record that ends just before end: after the LF that ends
// the record before it, or the start of the file.
std::optional<std::int64_t> Unit::find_record_start(std::int64_t end,
                                                    int& error) {
  std::vector<char> block(4096);
  while (end > 0) {
    const std::int64_t from = std::max<std::int64_t>(
        0, end - static_cast<std::int64_t>(block.size()));
    const std::size_t size = static_cast<std::size_t>(end - from);
    const std::int64_t got = file::read(fd_, block.data(), size, from);
    if (got != static_cast<std::int64_t>(size)) {
      error = got < 0 ? errno : EIO;
      return std::nullopt;
    }
    for (std::size_t i = size; i > 0; --i) {
      if (block[i - 1] == '\n') {
        return from + static_cast<std::int64_t>(i);
      }
    }
    end = from;
  }
  return 0;
}

Outcome Unit::backspace() {
  Outcome flushed = flush("BACKSPACE");
  cut_on_write_ = true;
  if (!flushed) {
    return flushed;
  }
  if (at_end_) {
    // Stays after the last complete record: the next read meets the end.
    at_end_ = false;
    return Outcome::completed();
  }
  if (facts_.records == 0) {
    return Outcome::completed();
  }
  // The record just read is still held, from a pipe as from a file.
  if (record_start_ >= input_offset_) {
    input_used_ = static_cast<std::size_t>(record_start_ - input_offset_);
    position_ = record_start_;
    record_start_ = -1;
    --facts_.records;
    return Outcome::completed();
  }
  if (!regular_) {
    // What a pipe has handed over cannot be read again.
    return Outcome::system_failure(ESPIPE, "BACKSPACE", number_);
  }
  std::int64_t end = position_;
  char last = 0;
  if (end > 0 && file::read(fd_, &last, 1, end - 1) == 1 && last == '\n') {
    --end;
  }
  int error = 0;
  const std::optional<std::int64_t> start = find_record_start(end, error);
  if (!start) {
    return Outcome::system_failure(error, "BACKSPACE", number_);
  }
  position_ = *start;
  drop_input();
  --facts_.records;
  return Outcome::completed();
}

Outcome Unit::close() {
  Outcome flushed = flush("CLOSE");
  const int fd = fd_;
  fd_ = -1;
  if (file::close(fd) != 0 && flushed) {
    return Outcome::system_failure(errno, "CLOSE", number_);
  }
  return flushed;
}

Runtime::Runtime(const Settings& settings, std::istream& console_in,
                 std::ostream& console_out, std::ostream& error_stream,
                 ConsoleEditor* editor)
    : settings_(settings),
      console_in_(console_in),
      console_out_(console_out),
      error_stream_(error_stream),
      editor_(editor) {}

Runtime::~Runtime() { (void)close_all_units(); }

Unit* Runtime::find(int unit) {
  // Reads and writes come in long runs on one unit.
  if (found_ != nullptr && found_number_ == unit) {
    return found_;
  }
  const auto it = units_.find(unit);
  if (it == units_.end()) {
    return nullptr;
  }
  found_number_ = unit;
  found_ = it->second.get();
  return found_;
}

bool Runtime::is_connected(int unit) const { return units_.count(unit) != 0; }

Outcome Runtime::open_unit(int unit, std::string_view name,
                           std::string_view status, std::string_view action) {
  const std::string name_of_file(trim_blanks(name));
  if (name_of_file.empty()) {
    return Outcome::failure(k_bad_file_specification, "OPEN", unit);
  }
  if (find(unit) != nullptr) {
    if (Outcome closed = close_unit(unit); !closed) {
      return closed;
    }
  }
  std::string status_word = keyword(status);
  if (status_word.empty()) {
    status_word = "UNKNOWN";
  }
  const std::string action_word = keyword(action);
  if ((status_word != "OLD" && status_word != "NEW" &&
       status_word != "UNKNOWN") ||
      (!action_word.empty() && action_word != "READ")) {
    return Outcome::failure("Illegal OPEN specifier", "OPEN", unit);
  }
  const bool exists = file::name_exists(name_of_file);
  if (status_word == "NEW" && exists) {
    return Outcome::failure(k_new_file_exists, "OPEN", unit);
  }
  file::OpenRequest request;
  request.read_only = action_word == "READ";
  request.create = status_word != "OLD" && !exists;
  request.mode = settings_.permissions_from_umask ? 0664 : 0666;
  const int fd = file::open(name_of_file, request);
  if (fd < 0) {
    const int error = errno;
    return Outcome::system_failure(
        error, "OPEN", unit,
        error == ENOENT && file::folder_missing(name_of_file));
  }
  // Whatever fails after the open closes the file again.
  const auto refuse = [&](int error) {
    file::close(fd);
    return Outcome::system_failure(error, "OPEN", unit);
  };
  file::Kind kind = file::Kind::other;
  if (!file::kind_of(fd, kind)) {
    return refuse(errno);
  }
  if (kind == file::Kind::folder) {
    return refuse(EISDIR);
  }
  if (request.create && settings_.permissions_from_umask &&
      settings_.umask_bits &&
      file::set_permissions(fd, *settings_.umask_bits) != 0) {
    return refuse(errno);
  }
  found_ = nullptr;
  Outcome connected = guard_allocation("OPEN", unit, [&] {
    units_[unit] = std::make_unique<Unit>(
        unit, name_of_file, fd, request.read_only, kind == file::Kind::regular);
    return Outcome::completed();
  });
  if (!connected) {
    file::close(fd);
  }
  return connected;
}

Outcome Runtime::close_unit(int unit) {
  const auto it = units_.find(unit);
  if (it == units_.end()) {
    return Outcome::completed();
  }
  Outcome closed = it->second->close();
  found_ = nullptr;
  units_.erase(it);
  return closed;
}

Outcome Runtime::close_all_units() {
  Outcome first;
  while (!units_.empty()) {
    Outcome closed = close_unit(units_.begin()->first);
    if (first && !closed) {
      first = std::move(closed);
    }
  }
  return first;
}

Outcome Runtime::rewind_unit(int unit) {
  Unit* connected = find(unit);
  return connected ? connected->rewind() : Outcome::completed();
}

Outcome Runtime::backspace_unit(int unit) {
  Unit* connected = find(unit);
  return connected ? connected->backspace() : Outcome::completed();
}

Outcome Runtime::read_record(int unit, std::string& record) {
  if (unit == k_console_unit) {
    return read_console_record(record);
  }
  Unit* connected = find(unit);
  if (connected == nullptr) {
    record.clear();
    return Outcome::failure(k_unit_not_connected, "READ", unit);
  }
  return connected->read_record(record, settings_.tab_size);
}

Outcome Runtime::read_record(int unit, std::span<char> line,
                             std::string& scratch) {
  Unit* connected = unit == k_console_unit ? nullptr : find(unit);
  if (connected == nullptr) {
    Outcome outcome = read_record(unit, scratch);
    if (outcome) {
      fit_into(line, scratch.data(), scratch.size());
    }
    return outcome;
  }
  return connected->read_record(line, scratch, settings_.tab_size);
}

ReadFacts Runtime::read_facts(int unit) {
  Unit* connected = unit == k_console_unit ? nullptr : find(unit);
  return connected != nullptr ? connected->facts() : ReadFacts{};
}

Outcome Runtime::write_record(int unit, std::string_view record,
                              bool keep_open) {
  if (unit == k_console_unit) {
    return write_console_record(record, keep_open);
  }
  Unit* connected = find(unit);
  if (connected == nullptr) {
    return Outcome::failure(k_unit_not_connected, "WRITE", unit);
  }
  return connected->write_record(record, keep_open, settings_);
}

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
      append_record_text(held_prompt_, record, settings_.drop_cr_on_write);
      return Outcome::completed();
    });
  }
  if (!held_prompt_.empty()) {
    console_out_ << std::exchange(held_prompt_, std::string());
  }
  if (settings_.drop_cr_on_write) {
    for (char c : record) {
      if (c != '\r') {
        console_out_.put(c);
      }
    }
  } else {
    console_out_.write(record.data(),
                       static_cast<std::streamsize>(record.size()));
  }
  if (!keep_open) {
    console_out_ << line_end_text(settings_.line_end);
  }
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

std::string failure_text(const Outcome& outcome, SystemTexts texts) {
  return outcome.is_system_failure() ? system_text(outcome, texts)
                                     : outcome.message;
}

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
  write_held_prompt();
  if (!settings_.message_label.empty()) {
    write_message(failure_text(outcome, settings_.system_texts));
    throw RunEnd{-1, outcome};
  }
  error_stream_ << failure_report_text(outcome, settings_.system_texts);
  error_stream_.flush();
  if (settings_.wait_after_failure) {
    (void)write_console_record("Press RETURN to quit the program.", true);
    std::string line;
    (void)read_console_line(ConsoleAnswer::text, line);
  }
  throw RunEnd{-1, outcome};
}

void Runtime::stop_run(std::string_view message, int status) {
  write_held_prompt();
  if (message.size() >= 2 || (message.size() == 1 && message[0] != ' ')) {
    write_message(message);
  }
  if (Outcome closed = close_all_units(); !closed) {
    report_failure(closed);
  }
  throw RunEnd{status};
}

}  // namespace io
