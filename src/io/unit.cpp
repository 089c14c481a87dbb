#include "io/unit.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "io/file.h"

namespace io {
namespace {

constexpr std::size_t k_block_size = 64 * 1024;

// The first c in [from, end), or end.
const char* find_byte(const char* from, const char* end, char c) {
  const void* found =
      from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from))
                 : nullptr;
  return found != nullptr ? static_cast<const char*>(found) : end;
}

// The first byte below 0x0E in [from, end), or end: LF, CR and TAB are
// among them, and no character of an ordinary line is. Two words at a
// time; of the bytes a word flags, its first is exact.
const char* find_control_byte(const char* from, const char* end) {
  constexpr std::uint64_t k_ones = 0x0101010101010101u;
  constexpr std::uint64_t k_highs = 0x8080808080808080u;
  const auto flags = [](const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      word = __builtin_bswap64(word);
    }
    return (word - k_ones * 0x0E) & ~word & k_highs;
  };
  const auto first = [](const char* at, std::uint64_t flagged) {
    return at + std::countr_zero(flagged) / 8;
  };
  while (end - from >= 16) {
    const std::uint64_t low = flags(from);
    const std::uint64_t high = flags(from + 8);
    if ((low | high) != 0) {
      return low != 0 ? first(from, low) : first(from + 8, high);
    }
    from += 16;
  }
  for (; from < end; ++from) {
    if (static_cast<unsigned char>(*from) < 0x0E) {
      return from;
    }
  }
  return end;
}

}  // namespace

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

void append_written_record(std::string& out, std::string_view record,
                           bool keep_open, const Settings& settings) {
  const std::size_t start = out.size();
  out.resize(start + record.size() + k_longest_line_end);
  std::copy_n(record.data(), record.size(), out.data() + start);
  out.resize(start + end_written_record(out.data() + start, record.size(),
                                        keep_open, settings));
}

// Records seldom hold a CR: only those that do are moved byte by byte.
std::size_t end_written_record(char* at, std::size_t length, bool keep_open,
                               const Settings& settings) {
  if (settings.drop_cr_on_write && std::memchr(at, '\r', length) != nullptr) {
    length = static_cast<std::size_t>(std::remove(at, at + length, '\r') - at);
  }
  if (!keep_open) {
    const std::string_view line_end = line_end_text(settings.line_end);
    std::memcpy(at + length, line_end.data(), line_end.size());
    length += line_end.size();
  }
  return length;
}

void fit_into(std::span<char> line, const char* text, std::size_t size) {
  const std::size_t kept = std::min(size, line.size());
  std::memcpy(line.data(), text, kept);
  std::memset(line.data() + kept, ' ', line.size() - kept);
}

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

Outcome Unit::read_record(std::span<char> line, std::string& scratch,
                          int tab_size) {
  // The usual record: whole in the input held, with no byte below 0x0E
  // but its LF, or the CR and LF of a CR LF line end.
  if (output_size_ == 0 && !at_end_ && input_used_ < input_size_) {
    const char* begin = input_.data() + input_used_;
    const char* end = input_.data() + input_size_;
    const char* stop = find_control_byte(begin, end);
    const bool is_lf = stop < end && *stop == '\n';
    const bool is_cr_lf = end - stop >= 2 && stop[0] == '\r' && stop[1] == '\n';
    if (is_lf || is_cr_lf) {
      const auto text = static_cast<std::size_t>(stop - begin);
      fit_into(line, begin, text);
      mark_record_start(input_offset_ + static_cast<std::int64_t>(input_used_));
      facts_.lf_seen = true;
      facts_.cr_seen = facts_.cr_seen || is_cr_lf;
      input_used_ += text + (is_cr_lf ? 2 : 1);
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
  if (output_size_ != 0) {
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
  Outcome held = guard_allocation("WRITE", number_, [&] {
    char* room = record_room(record.size(), 0);
    std::copy_n(record.data(), record.size(), room);
    return Outcome::completed();
  });
  if (!held) {
    return held;
  }
  return end_record_in_room(record.size(), keep_open, settings);
}

char* Unit::record_room(std::size_t size, std::size_t kept) {
  output_.reserve(output_size_ + size + k_longest_line_end,
                  output_size_ + kept);
  return output_.data() + output_size_;
}

Outcome Unit::end_record_in_room(std::size_t length, bool keep_open,
                                 const Settings& settings) {
  if (read_only_) {
    return Outcome::failure(k_not_open_for_write, "WRITE", number_);
  }
  // The room asked for already holds the record and its line end.
  char* record = record_room(length, length);
  start_output();
  return output_added(end_written_record(record, length, keep_open, settings));
}

// The first output after reading, a rewind or a flush starts at the
// position.
void Unit::start_output() {
  if (output_size_ == 0) {
    drop_input();
    output_offset_ = position_;
  }
}

Outcome Unit::output_added(std::size_t size) {
  output_size_ += size;
  position_ = output_offset_ + static_cast<std::int64_t>(output_size_);
  at_end_ = false;
  if (output_size_ >= k_block_size) {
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
  while (done < output_size_) {
    const std::int64_t offset =
        output_offset_ + static_cast<std::int64_t>(done);
    const std::int64_t put = file::write(
        fd_, output_.data() + done, output_size_ - done, file_offset(offset));
    if (put <= 0) {
      const int error = put < 0 ? errno : EIO;
      output_size_ = 0;
      return Outcome::system_failure(error, statement, number_);
    }
    done += static_cast<std::size_t>(put);
  }
  output_offset_ += static_cast<std::int64_t>(done);
  output_size_ = 0;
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

}  // namespace io
