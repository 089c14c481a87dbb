// Records on strings for the statement tests: a source that hands out a
// list of lines, and a sink that keeps each record with its keep-open flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format/records.h"
#include "io/outcome.h"

namespace format::testing {

class LineSource : public RecordSource {
 public:
  explicit LineSource(std::vector<std::string> lines)
      : lines_(std::move(lines)) {}
  io::Outcome read_record(std::string& record) override {
    if (next_ >= lines_.size()) {
      record.clear();
      return io::Outcome::end_of_file("READ", 18);
    }
    record = lines_[next_++];
    return io::Outcome::completed();
  }
  std::size_t lines_read() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// Each record as its text, followed by "$" when it was kept open, else "\n".
class TextSink : public RecordSink {
 public:
  io::Outcome write_record(std::string_view record, bool keep_open) override {
    text.append(record);
    text.append(keep_open ? "$" : "\n");
    return io::Outcome::completed();
  }
  std::string text;
};

// A sink given room for each record where it keeps it: the room grows to
// exactly what is asked, keeping only the characters it must, and fills
// the rest with '#', so a character that a write leaves unwritten or
// expects to survive a growth shows in the records.
template <typename Sink>
class WithRoom : public Sink {
 public:
  char* record_room(std::size_t size, std::size_t kept) override {
    std::string grown(size, '#');
    grown.replace(0, kept, room_, 0, kept);
    room_ = std::move(grown);
    return room_.data();
  }
  io::Outcome end_record_in_room(std::size_t size, bool keep_open) override {
    ++records_in_room;
    return this->write_record(std::string_view(room_.data(), size), keep_open);
  }
  int records_in_room = 0;

 private:
  std::string room_;
};

using RoomSink = WithRoom<TextSink>;

}  // namespace format::testing
