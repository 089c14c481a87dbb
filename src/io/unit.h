// One connected file and its records: the bytes of a line read as a record
// (CR dropped, TAB expanded), a record written with the flavour's line end,
// input held in blocks, output held until a block fills, positioning.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/outcome.h"
#include "io/runtime.h"
#include "io/settings.h"

namespace io {

// Appends the bytes of one line to a record: every CR is dropped and a TAB
// becomes blanks up to the next multiple of the tab interval (at least one;
// a tab size of 0 keeps a TAB as it is). True when a CR was dropped.
bool append_line_bytes(std::string& record, const char* bytes, std::size_t size,
                       int tab_size);

// A record as it is written, appended to out: without its CR bytes where the
// flavour leaves them out, then the flavour's line end unless the record is
// kept open.
void append_written_record(std::string& out, std::string_view record,
                           bool keep_open, const Settings& settings);

// The longest line end a record is written with.
inline constexpr std::size_t k_longest_line_end = 2;

// The same bytes written in place: the record at `at` loses its CR bytes
// where the flavour leaves them out, and the line end follows it unless it
// is kept open. The room holds the record and k_longest_line_end bytes
// more. Returns the bytes written.
std::size_t end_written_record(char* at, std::size_t length, bool keep_open,
                               const Settings& settings);

// The first line.size() characters of text into line, blanks after them.
void fit_into(std::span<char> line, const char* text, std::size_t size);

// Storage for the input or output that a unit holds: it grows, keeping the
// bytes it holds, and what it has not held yet is never cleared, so that a
// unit that reads a small file costs no more than the file, and a record
// built in place is not cleared before it is written.
class ByteBlock {
 public:
  char* data() { return bytes_.get(); }
  std::size_t capacity() const { return capacity_; }
  // At least size bytes, the first kept of them as they were.
  void reserve(std::size_t size, std::size_t kept) {
    if (size <= capacity_) {
      return;
    }
    // Twice the old size at least, so that growing by a record at a time
    // copies each byte a few times only.
    size = std::max(size, 2 * capacity_);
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
  // Room for a record built where the unit holds its output: size bytes from
  // the pointer on, of which the first kept are those given by the last call
  // since the last record. The record counts only once it is ended.
  char* record_room(std::size_t size, std::size_t kept);
  // The record of length bytes at the room ends, as write_record would write
  // the same bytes.
  Outcome end_record_in_room(std::size_t length, bool keep_open,
                             const Settings& settings);
  bool read_only() const { return read_only_; }
  const ReadFacts& facts() const { return facts_; }
  Outcome rewind();
  Outcome backspace();
  Outcome close();

 private:
  Outcome take_record(std::string& record, int tab_size);
  Outcome flush(std::string_view statement);
  void start_output();
  Outcome output_added(std::size_t size);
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
  ByteBlock input_;
  std::size_t input_size_ = 0;
  std::size_t input_used_ = 0;
  std::int64_t input_offset_ = 0;
  std::int64_t position_ = 0;  // the offset of the next byte to read or write
  // The offset at which the last record read starts, while its bytes are
  // still held; -1 otherwise.
  std::int64_t record_start_ = -1;
  ReadFacts facts_;
  bool at_end_ = false;  // the last read met the end of the file

  // Output held: the first output_size_ bytes of output_, for the file
  // from output_offset_ on.
  ByteBlock output_;
  std::size_t output_size_ = 0;
  std::int64_t output_offset_ = 0;
  bool cut_on_write_ = true;
};

}  // namespace io
