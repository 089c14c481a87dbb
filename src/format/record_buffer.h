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

// The record side of a formatted write. The record is built in place where
// the sink keeps its records, when the sink has such room and in_room
// allows; otherwise it is the first length_ characters of a buffer that is
// reused across the records of a statement and across statements and
// handed to the sink when it ends. Neither shrinks, and what they gain is
// not cleared, since every character of a record is written before it
// counts.
class OutputSide : public WalkSide {
 public:
  // Characters the room keeps past any room it gives, for the word-wide
  // stores of the plain passes.
  static constexpr std::int64_t k_spare = 8;

  OutputSide(RecordSink& sink, int unit, std::string& buffer,
             std::int64_t max_length, bool in_room = false)
      : sink_(sink), unit_(unit), buffer_(buffer), max_length_(max_length) {
    try {
      in_room_ = in_room && sink_.record_room(0, 0) != nullptr;
    } catch (const std::bad_alloc&) {
      in_room_ = false;
    }
  }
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
    if (in_room_) {
      // The sink's room holds the record and its line end.
      if (!holds(length_)) {
        fail(k_buffer_allocation);
        return false;
      }
      outcome_ = sink_.end_record_in_room(static_cast<std::size_t>(length_),
                                          keep_open);
      data_ = nullptr;  // the room has moved on
      room_ = 0;
    } else {
      outcome_ = sink_.write_record(
          std::string_view(data_, static_cast<std::size_t>(length_)),
          keep_open);
    }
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
    std::memcpy(data_ + position_, text.data(), text.size());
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
    return data_ + position_;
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
  // The room reaches size characters and the spare, keeping the record's
  // characters; false when memory runs out.
  bool holds(std::int64_t size) {
    const std::int64_t wanted = size + k_spare;
    if (wanted <= room_) {
      return true;
    }
    const std::int64_t grown = std::max(wanted, 2 * room_);
    try {
      if (in_room_) {
        data_ = sink_.record_room(static_cast<std::size_t>(grown),
                                  static_cast<std::size_t>(length_));
      } else {
        if (buffer_.size() < static_cast<std::size_t>(grown)) {
          buffer_.resize(static_cast<std::size_t>(grown));
        }
        data_ = buffer_.data();
        room_ = static_cast<std::int64_t>(buffer_.size());
        return true;
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    room_ = grown;
    return true;
  }
  // Blanks from the end of the record to the position, before a character
  // lands there.
  void fill_gap() {
    if (position_ > length_) {
      std::memset(data_ + length_, ' ',
                  static_cast<std::size_t>(position_ - length_));
    }
  }

  RecordSink& sink_;
  int unit_;
  std::string& buffer_;
  const Walk* walk_ = nullptr;
  std::int64_t max_length_;
  bool in_room_ = false;
  char* data_ = nullptr;   // the record's first character
  std::int64_t room_ = 0;  // the characters from data_ on that may be used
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
