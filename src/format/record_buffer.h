// The record of a formatted write: a buffer reused across the records of a
// statement and across statements, and the side of the walk that moves in
// it and ends its records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "format/messages.h"
#include "format/records.h"
#include "format/walk.h"
#include "io/outcome.h"

namespace format {

// The record side of a formatted write. The record is the first length_
// characters of a buffer that is reused across the records of a statement
// and across statements; the buffer never shrinks, and what it gains is not
// cleared, since every character of a record is written before it counts.
class OutputSide : public WalkSide {
 public:
  // Characters the buffer keeps past any room it gives, for the word-wide
  // stores of the plain passes.
  static constexpr std::int64_t k_spare = 8;

  OutputSide(RecordSink& sink, int unit, std::string& buffer,
             std::int64_t max_length)
      : sink_(sink), unit_(unit), buffer_(buffer), max_length_(max_length) {}
  void set_walk(const Walk* walk) { walk_ = walk; }
  std::int64_t max_length() const { return max_length_; }

  // X and T only move the position; blanks appear when a later character
  // lands past the current length, so a record never ends in blanks made by
  // a move.
  void move(Op op, std::int32_t n) override {
    position_ = moved_position(op, n, position_);
  }
  bool literal(std::string_view text) override { return put(text); }
  bool end_record() override {
    bool keep_open = walk_ != nullptr && walk_->keep_open();
    outcome_ = sink_.write_record(
        std::string_view(buffer_.data(), static_cast<std::size_t>(length_)),
        keep_open);
    length_ = 0;
    position_ = 0;
    return static_cast<bool>(outcome_);
  }
  bool pass_without_data() override {
    fail(k_format_error);
    return false;
  }
  void fail(std::string_view message) override {
    outcome_ = io::Outcome::failure(message, "WRITE", unit_);
  }

  // Stores text at the position, filling any gap with blanks.
  bool put(std::string_view text) {
    std::int64_t end = position_ + static_cast<std::int64_t>(text.size());
    if (end > max_length_ || !holds(end)) {
      fail(k_buffer_allocation);
      return false;
    }
    fill_gap();
    std::memcpy(buffer_.data() + position_, text.data(), text.size());
    position_ = end;
    length_ = std::max(length_, end);
    return true;
  }

  // Room for length characters at the position, for a caller that writes
  // every one of them; null when the position lies inside the record, or
  // the record would pass its limit. Nothing counts until room_used.
  char* room_at_end(std::int64_t length) {
    const std::int64_t end = position_ + length;
    if (position_ < length_ || end > max_length_ || !holds(end)) {
      return nullptr;
    }
    return buffer_.data() + position_;
  }
  // The first used characters of the room are written: the gap before them
  // is filled and the position follows them.
  void room_used(std::int64_t used) {
    if (used > 0) {
      fill_gap();
      position_ += used;
      length_ = position_;
    }
  }

  io::Outcome& outcome() { return outcome_; }

 private:
  // The buffer reaches size characters and the spare; false when memory
  // runs out.
  bool holds(std::int64_t size) {
    const auto wanted = static_cast<std::size_t>(size + k_spare);
    if (buffer_.size() < wanted) {
      try {
        buffer_.resize(std::max(wanted, 2 * buffer_.size()));
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    return true;
  }
  // Blanks from the end of the record to the position, before a character
  // lands there.
  void fill_gap() {
    if (position_ > length_) {
      std::memset(buffer_.data() + length_, ' ',
                  static_cast<std::size_t>(position_ - length_));
    }
  }

  RecordSink& sink_;
  int unit_;
  std::string& buffer_;
  const Walk* walk_ = nullptr;
  std::int64_t max_length_;
  std::int64_t position_ = 0;
  std::int64_t length_ = 0;
  io::Outcome outcome_;
};

// One record buffer per thread, so that rows of thousands of characters are
// not allocated again for every statement. A write that starts while another
// holds it (a sink that writes again) uses a record of its own.
struct SharedRecord {
  std::string record;
  bool in_use = false;
};

class RecordLease {
 public:
  RecordLease() {
    thread_local SharedRecord shared;
    shared_ = &shared;
    if (shared_->in_use) {
      shared_ = nullptr;
    } else {
      shared_->in_use = true;
    }
  }
  // The buffer keeps its size: the next statement writes over it.
  ~RecordLease() {
    if (shared_ != nullptr) {
      shared_->in_use = false;
    }
  }
  RecordLease(const RecordLease&) = delete;
  RecordLease& operator=(const RecordLease&) = delete;
  std::string& record() { return shared_ != nullptr ? shared_->record : own_; }

 private:
  SharedRecord* shared_;
  std::string own_;
};

}  // namespace format
