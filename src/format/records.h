// Where a statement takes its records from and hands them to: a unit of the
// runtime in the program, a list of strings in a test.
#pragma once

#include <string>
#include <string_view>

#include "io/outcome.h"
#include "io/runtime.h"

namespace format {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual io::Outcome read_record(std::string& record) = 0;
};

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual io::Outcome write_record(std::string_view record, bool keep_open) = 0;
  // Room for a record built where the sink keeps its records, so that it is
  // not copied there: size characters, the first kept of them as the last
  // call since the record's start left them. Null for a sink without such
  // room, which takes each record by write_record.
  virtual char* record_room(std::size_t /*size*/, std::size_t /*kept*/) {
    return nullptr;
  }
  // The record of length characters at the room ends.
  virtual io::Outcome end_record_in_room(std::size_t /*length*/,
                                         bool /*keep_open*/) {
    return io::Outcome::completed();
  }
};

class UnitRecords : public RecordSource, public RecordSink {
 public:
  UnitRecords(io::Runtime& runtime, int unit)
      : runtime_(runtime), unit_(unit) {}
  io::Outcome read_record(std::string& record) override {
    return runtime_.read_record(unit_, record);
  }
  io::Outcome write_record(std::string_view record, bool keep_open) override {
    return runtime_.write_record(unit_, record, keep_open);
  }
  char* record_room(std::size_t size, std::size_t kept) override {
    return runtime_.record_room(unit_, size, kept);
  }
  io::Outcome end_record_in_room(std::size_t length, bool keep_open) override {
    return runtime_.end_record_in_room(unit_, length, keep_open);
  }

 private:
  io::Runtime& runtime_;
  int unit_;
};

}  // namespace format
