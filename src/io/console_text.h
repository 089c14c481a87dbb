// Text for a console that shows UTF-16, as the Windows console does. The
// program's text is UTF-8, names typed or given on the command line
// included; a line that is not (a title echoed from an old file written in
// a DOS code page) goes to the console as its bytes, which it shows in its
// own code page. Output that is not a console keeps its bytes and never
// comes here.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace io {

// A run of whole lines (a last line without its line end is one too) that
// are each valid UTF-8, or each not.
struct ConsolePiece {
  bool is_utf8;
  std::string_view bytes;
};

std::vector<ConsolePiece> console_pieces(std::string_view text);

// Whether text is UTF-8 as the standard has it: no overlong form, no
// surrogate, nothing above U+10FFFF, no sequence cut short.
bool is_utf8(std::string_view text);
// Valid UTF-8 in UTF-16.
std::u16string utf16_of(std::string_view utf8);

// Where the console's text goes.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void write_text(std::u16string_view text) = 0;
  virtual void write_bytes(std::string_view bytes) = 0;
};

// Each piece of text to the sink, as text or as bytes.
void write_console_text(ConsoleSink& sink, std::string_view text);

// A stream buffer for the standard output or error of a console: what is
// written is held until the stream is flushed (every record the program
// writes is flushed), then goes to the sink piece by piece.
class ConsoleTextBuffer final : public std::streambuf {
 public:
  explicit ConsoleTextBuffer(ConsoleSink& sink) : sink_(sink) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  ConsoleSink& sink_;
  std::string held_;
};

}  // namespace io
