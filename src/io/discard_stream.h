// An output stream that keeps nothing: where a console goes that nobody
// sees, such as the reader's echoes during a file check.
#pragma once

#include <ostream>
#include <streambuf>

namespace io {

class DiscardStream final : public std::ostream {
 public:
  DiscardStream() : std::ostream(&buffer_) {}

 private:
  class Buffer final : public std::streambuf {
   protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override {
      return n;
    }
  };
  Buffer buffer_;
};

}  // namespace io
