/*
 * Tests the formatted and list-directed statements end to end: console dialogue through an
 * io::Runtime bound to string streams, internal reads from a record string, and reads and writes
 * on file units in a scratch folder. Each test calls the public read and write entry points and
 * checks both the items and, on failure, the io::Outcome's message, statement name and unit. A
 * statement repeated with the same format text takes its translation from the first run.
 */
#include "format/statements.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "io/settings.h"
#include "support/platform.h"
#include "support/scratch.h"

namespace format {
namespace {

// Line feeds make the console output comparable with "\n"; default settings end file records with
// "\r\n", as WriteColumnRows shows.
io::Settings lf_settings() {
  io::Settings settings;
  settings.line_end = io::LineEnd::lf;
  return settings;
}

// A prompt kept open with "$": the answer is typed on its line, and the next
// write starts a new record.
TEST(Statements, ConsoleDialogue) {
  std::istringstream in("site1.dat\n");
  std::ostringstream out;
  std::ostringstream err;
  io::Runtime runtime(lf_settings(), in, out, err);
  ASSERT_TRUE(write_formatted(runtime, io::k_console_unit,
                              "(13x,' enter input file name =',$)", {}));
  // Filled with '?' so any column the A20 edit left unwritten would show; the nine-character
  // answer comes back padded with blanks to 20.
  std::string name(20, '?');
  const Item item = character_item({name.data(), name.size()});
  ASSERT_TRUE(read_formatted(runtime, io::k_console_unit, "(a20)", {&item, 1},
                             Settings{}));
  EXPECT_EQ("site1.dat           ", name);
  const Value blank[] = {text_value(" ")};
  // No line end follows the prompt in the expected output: this write supplies the two spaces
  // after "=" and the only "\n".
  ASSERT_TRUE(write_list_directed(runtime, io::k_console_unit, blank));
  EXPECT_EQ(std::string(13, ' ') + " enter input file name =  \n", out.str());
}

TEST(Statements, ConsoleAnswers) {
  // The list-directed read passes the empty first line, takes ".true." and stores it as 1; the I5
  // read then takes " 1950".
  std::istringstream in("\n.true.\n 1950\n");
  std::ostringstream out;
  std::ostringstream err;
  io::Runtime runtime(lf_settings(), in, out, err);
  std::int32_t answer = 0;
  const Item logical = logical_item(answer);
  ASSERT_TRUE(read_list_directed(runtime, io::k_console_unit, {&logical, 1},
                                 Settings{}));
  EXPECT_EQ(1, answer);
  std::int32_t year = 0;
  const Item integer = integer_item(year);
  ASSERT_TRUE(read_formatted(runtime, io::k_console_unit, "(i5)", {&integer, 1},
                             Settings{}));
  EXPECT_EQ(1950, year);
  // No line remains, so this read ends with end of file, naming the console unit and READ.
  io::Outcome outcome = read_formatted(runtime, io::k_console_unit, "(i5)",
                                       {&integer, 1}, Settings{});
  EXPECT_TRUE(outcome.is_end_of_file());
  EXPECT_EQ(io::k_console_unit, outcome.unit);
  EXPECT_EQ("READ", outcome.statement);
}

TEST(Statements, InternalReads) {
  struct Case {
    const char* format;
    const char* record;
    bool check_structure;
    const char* failure;
    float value;
  };
  const Case cases[] = {
      {"(f7.2)", "  1.25", false, "", 1.25f},
      {"(f7.2)", "1.2.3", false, "", 1.2f},
      {"(f7.2)", "1.2.3", true, "Illegal character in numeric input", -1.0f},
      {" 5(f7.2)", "1.25", false, "Format string missing opening (", -1.0f},
      {"(f7.2/f7.2)", "1.25", false, "Attempt to read past end of file", 1.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    float value = -1.0f;
    const Item item = real_item(value);
    Settings settings;
    settings.check_real_structure = c.check_structure;
    // Twice: the second statement takes the translation kept from the first.
    for (int round = 0; round < 2; ++round) {
      // Reset on each round so the second cannot pass on the first round's value.
      value = -1.0f;
      io::Outcome outcome =
          read_formatted(c.record, c.format, {&item, 1}, settings);
      EXPECT_EQ(c.failure, outcome.message);
      EXPECT_EQ(c.value, value);
      if (!outcome) {
        EXPECT_EQ("READ", outcome.statement);
        EXPECT_EQ(io::k_internal_unit, outcome.unit);
      }
    }
  }
}

// Many different texts: the kept translations start afresh now and then, and
// every statement still gets its own.
TEST(Statements, ManyFormatTexts) {
  // 127 widths times 4 repeats give 508 distinct texts, each reading the one-character record "7".
  for (int width = 1; width <= 127; ++width) {
    for (int repeat = 1; repeat <= 4; ++repeat) {
      std::string format =
          "(" + std::to_string(repeat) + "i" + std::to_string(width) + ")";
      SCOPED_TRACE(format);
      std::int32_t value = -1;
      const Item item = integer_item(value);
      ASSERT_TRUE(read_formatted("7", format, {&item, 1}, Settings{}));
      ASSERT_EQ(7, value);
    }
  }
}

class FileUnits : public ::testing::Test {
 protected:
  // Made in SetUp and reset in TearDown so each test gets its own folder, destroyed before the
  // next test.
  void SetUp() override { folder_.emplace("format_statements"); }
  void TearDown() override { folder_.reset(); }
  std::string path(const char* name) const {
    return (*folder_ / name).string();
  }
  static std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  std::optional<test_support::ScratchFolder> folder_;
};

TEST_F(FileUnits, ReadDecadeLines) {
  {
    std::ofstream file(path("site1.dat"), std::ios::binary);
    // Written in binary so the "\r\n" ends stay; "abc12345" goes to the A, "1950" to I4 at column
    // 9, and "123456" to the first I6.
    file << "abc12345195012345612\r\nxyz\r\n";
  }
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  io::Runtime runtime(io::Settings{}, in, out, err);
  ASSERT_TRUE(runtime.open_unit(18, path("site1.dat"), "OLD", "READ"));
  std::string id(8, '?');
  std::int32_t year = 0;
  std::int32_t first = 0;
  const Item items[] = {character_item({id.data(), id.size()}),
                        integer_item(year), integer_item(first)};
  ASSERT_TRUE(read_formatted(runtime, 18, "(a,t9,i4,10i6)", items, Settings{}));
  EXPECT_EQ("abc12345", id);
  EXPECT_EQ(1950, year);
  EXPECT_EQ(123456, first);
  io::Outcome outcome =
      read_formatted(runtime, 18, "(a,t9,i4,10i6)", items, Settings{});
  // The second line "xyz" ends before column 9, so the id is blank-padded and the year reads 0.
  EXPECT_EQ("xyz     ", id);  // the items before the failure keep theirs
  EXPECT_EQ(0, year);
  outcome = read_formatted(runtime, 18, "(a,t9,i4,10i6)", items, Settings{});
  EXPECT_TRUE(outcome.is_end_of_file());
  EXPECT_EQ(18, outcome.unit);
}

TEST_F(FileUnits, WriteColumnRows) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  {
    io::Runtime runtime(io::Settings{}, in, out, err);
    ASSERT_TRUE(runtime.open_unit(19, path("site1_col")));
    const Value row[] = {integer_value(1950), real_value(1.23f),
                         real_value(-999.9f)};
    // 1.23 fits F7.4 as "1.2300"; -999.9 needs nine characters, so its field is all asterisks.
    // Three items end each write within the first group pass, giving one record.
    ASSERT_TRUE(write_formatted(runtime, 19, "50(1x,i4,1000(2x,f7.4))", row));
    ASSERT_TRUE(write_formatted(runtime, 19, "50(1x,i4,1000(2x,f7.4))", row));
    io::Outcome outcome = write_formatted(runtime, 19, "(i4", row);
    EXPECT_EQ("Format string has unmatched parens", outcome.message);
    EXPECT_EQ("WRITE", outcome.statement);
    EXPECT_EQ(19, outcome.unit);
    // The unit is closed and the runtime leaves scope before the file is read back.
    ASSERT_TRUE(runtime.close_unit(19));
  }
  EXPECT_EQ(
      " 1950   1.2300  *******\r\n"
      " 1950   1.2300  *******\r\n",
      contents(path("site1_col")));
}

}  // namespace
}  // namespace format
