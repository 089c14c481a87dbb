// What goes to a Windows console as text and what as its bytes: the
// pieces, their UTF-16, and the stream buffer that hands them on.
#include "io/console_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace io {
namespace {

// "V\u00e4xj\u00f6" as UTF-8, and as a DOS code page (850) writes it.
const std::string k_utf8_name = "V\xc3\xa4xj\xc3\xb6 data.raw";
const std::string k_dos_name = "V\x84xj\x94 data.raw";

TEST(ConsoleText, WhatIsUtf8) {
  const struct {
    std::string text;
    bool is_utf8;
  } cases[] = {
      {"", true},
      {"plain ASCII\r\n", true},
      {k_utf8_name, true},
      {"\xe2\x82\xac 100", true},       // three bytes: the euro sign
      {"\xf0\x9f\x8c\xb2 tree", true},  // four bytes, beyond U+FFFF
      {"\xf4\x8f\xbf\xbf", true},       // U+10FFFF, the last
      {k_dos_name, false},              // a lone second byte
      {"\xc3", false},                  // cut short at the end
      {"\xc3 x", false},                // cut short before a blank
      {"\xc0\xaf", false},              // overlong "/"
      {"\xe0\x80\xaf", false},          // overlong, three bytes
      {"\xf0\x80\x80\xaf", false},      // overlong, four bytes
      {"\xed\xa0\x80", false},          // a surrogate
      {"\xf4\x90\x80\x80", false},      // beyond U+10FFFF
      {"\xf5\x80\x80\x80", false},      // no such first byte
      {"\xe2\x82", false},              // three bytes cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.is_utf8, is_utf8(c.text));
  }
}

TEST(ConsoleText, Utf16OfValidText) {
  EXPECT_EQ(u"V\u00e4xj\u00f6 data.raw", utf16_of(k_utf8_name));
  EXPECT_EQ(u"\u20ac 100", utf16_of("\xe2\x82\xac 100"));
  EXPECT_EQ(u"\U0001F332 tree", utf16_of("\xf0\x9f\x8c\xb2 tree"));
  EXPECT_EQ(u"\U0010FFFF", utf16_of("\xf4\x8f\xbf\xbf"));
}

// Whole lines decide: a name in UTF-8 and a title echoed in a DOS code page
// in one text go their separate ways, and neighbouring lines of one kind
// go together.
TEST(ConsoleText, PiecesAreRunsOfWholeLines) {
  const std::string text = k_utf8_name + ": 4 series\n" + "second\n" +
                           "title " + k_dos_name + "\n" + k_dos_name + "\r\n" +
                           "prompt = ";
  const std::vector<ConsolePiece> pieces = console_pieces(text);
  ASSERT_EQ(3u, pieces.size());
  EXPECT_TRUE(pieces[0].is_utf8);
  EXPECT_EQ(k_utf8_name + ": 4 series\nsecond\n", pieces[0].bytes);
  EXPECT_FALSE(pieces[1].is_utf8);
  EXPECT_EQ("title " + k_dos_name + "\n" + k_dos_name + "\r\n",
            pieces[1].bytes);
  EXPECT_TRUE(pieces[2].is_utf8);
  EXPECT_EQ("prompt = ", pieces[2].bytes);
  EXPECT_TRUE(console_pieces("").empty());
}

class RecordingSink final : public ConsoleSink {
 public:
  void write_text(std::u16string_view text) override {
    calls.push_back("text:" + std::string(text.begin(), text.end()));
    wide += text;
  }
  void write_bytes(std::string_view bytes) override {
    calls.push_back("bytes:" + std::string(bytes));
  }
  std::vector<std::string> calls;  // ASCII only, as the tests write it
  std::u16string wide;
};

// The stream holds what is written until it is flushed, as the program
// flushes every record, so that a line is decided whole.
TEST(ConsoleText, TheStreamBufferHandsOnAtEachFlush) {
  RecordingSink sink;
  ConsoleTextBuffer buffer(sink);
  std::ostream stream(&buffer);
  stream << "enter input file == ";
  EXPECT_TRUE(sink.calls.empty());
  stream.flush();
  EXPECT_EQ(std::vector<std::string>{"text:enter input file == "}, sink.calls);
  sink.calls.clear();
  stream << "title " << k_dos_name << '\n' << "done\n" << std::flush;
  EXPECT_EQ((std::vector<std::string>{"bytes:title " + k_dos_name + "\n",
                                      "text:done\n"}),
            sink.calls);
  sink.wide.clear();
  stream << k_utf8_name << std::flush;
  EXPECT_EQ(u"V\u00e4xj\u00f6 data.raw", sink.wide);
}

}  // namespace
}  // namespace io
