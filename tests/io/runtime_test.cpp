/*
 * Tests the Runtime that connects numbered units to files and to the console. It covers opening
 * with status and action words, reading records with their line ends, CRs and TABs handled,
 * writing records with the settings' line end, rewinding and backspacing, and how failures and
 * stops are reported and end the run. Each test builds a Runtime through the RuntimeTest fixture
 * over a fresh scratch folder and in-memory console streams, opens a unit before reading or
 * writing it, and checks the files with slurp or the streams' text. Failures come back as Outcome
 * values; report_failure and stop_run end the run by throwing RunEnd, whose status run_end_status
 * returns.
 */
#include "io/runtime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "io/memory_files.h"
#include "io/stop.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/scratch.h"

namespace io {
namespace {

namespace fs = std::filesystem;
using test_platform::k_has_full_device;
using test_platform::k_has_named_pipes;
using test_platform::k_has_permission_bits;
using test_platform::make_named_pipe;

// Windows refuses a folder given as a file name at the open itself.
constexpr int k_folder_error = test_platform::k_windows ? EACCES : EISDIR;

// Settings with CRLF line ends and failure texts from the fixed table; every other field keeps the
// Settings defaults, so tests that need one more setting copy this and change that field.
Settings plain_settings() {
  Settings settings;
  settings.line_end = LineEnd::crlf;
  settings.system_texts = SystemTexts::fixed_table;
  return settings;
}

// Settings for the mac flavour: LF line ends, CR bytes dropped on write, failure texts from
// strerror, a wait for RETURN after a failure, and permissions of new files taken from the umask.
// The tests below show that the wait writes "Press RETURN to quit the program." and takes one
// console line.
Settings mac_settings() {
  Settings settings;
  settings.line_end = LineEnd::lf;
  settings.drop_cr_on_write = true;
  settings.system_texts = SystemTexts::strerror;
  settings.wait_after_failure = true;
  settings.permissions_from_umask = true;
  return settings;
}

using test_support::slurp;

// Writes the bytes in binary mode so that no line end is translated; the stream closes at the end
// of the call, before the test opens the file.
void put(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A fresh folder per test, with a runtime whose console is in memory.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the current test, so each test gets its own.
    scratch_.emplace("io_test_" + test_support::current_test_name());
    dir_ = scratch_->path();
  }
  // The units close first: Windows removes no file that is still open.
  void TearDown() override {
    runtime_.reset();
    scratch_.reset();
  }

  // The full path of a name inside the test's folder, as the string that open_unit takes.
  std::string path(std::string_view name) const {
    return (dir_ / name).string();
  }
  Runtime& runtime(const Settings& settings = plain_settings(),
                   ConsoleEditor* editor = nullptr) {
    // Each call makes a new Runtime over the same console streams and replaces the previous one,
    // whose units close with it; the returned reference is good only until the next call or
    // TearDown, so loops call this once per case.
    runtime_ = std::make_unique<Runtime>(settings, in_, out_, err_, editor);
    return *runtime_;
  }
  // Every record of a file, read until the end of the file.
  std::vector<std::string> records(Runtime& rt, int unit) {
    std::vector<std::string> all;
    std::string record;
    for (;;) {
      Outcome got = rt.read_record(unit, record);
      // End of file ends the loop normally; any other failed Outcome is recorded once and also
      // ends the loop, so a unit that keeps failing cannot spin here.
      if (got.is_end_of_file()) {
        return all;
      }
      EXPECT_TRUE(got) << got.message;
      if (!got) {
        return all;
      }
      all.push_back(record);
    }
  }
  // Runs a call that must end the run and returns its exit status.
  template <typename Call>
  int run_end_status(Call call) {
    // report_failure and stop_run end the run by throwing RunEnd; a call that returns normally is
    // recorded as a test failure, and 1000 is a status that no case expects.
    try {
      call();
    } catch (const RunEnd& end) {
      return end.status;
    }
    ADD_FAILURE() << "the run did not end";
    return 1000;
  }

  // Optional so that SetUp can make it once the test name is known and TearDown can drop it after
  // the runtime is gone.
  std::optional<test_support::ScratchFolder> scratch_;
  fs::path dir_;
  // Console input, output and error for every Runtime the fixture makes; tests fill in_ and read
  // out_ and err_ directly.
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
  // Owns the current Runtime; tests reset it to close every unit and remove the temporary files
  // before they check the folder.
  std::unique_ptr<Runtime> runtime_;
};

using Records = std::vector<std::string>;

TEST_F(RuntimeTest, ReadsLinesWhateverTheirLineEnds) {
  struct Case {
    const char* bytes;
    Records expected;
  };
  // LF ends a record and every CR is dropped. So "a\rb\r\n" gives the single record "ab", an empty
  // file gives no record, and the bytes after the last LF form a final record.
  const Case cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"a\rb\r\n", {"ab"}},  // every CR is dropped, wherever it stands
      {"\n\n", {"", ""}},
      {"", {}},
      {"A\nB", {"A", "B"}},  // a last line without a line end is a record
      {"A\n", {"A"}},
      {"one\rtwo\r", {"onetwo"}},  // CR alone ends no line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put(path("in"), c.bytes);
    Runtime& rt = runtime();
    ASSERT_TRUE(rt.open_unit(19, path("in"), "OLD", "READ"));
    EXPECT_EQ(c.expected, records(rt, 19));
    // The record starts non-empty so that the check shows a read at the end of the file clears it
    // instead of leaving the old text.
    std::string record = "x";
    EXPECT_TRUE(rt.read_record(19, record).is_end_of_file());
    EXPECT_EQ("", record);
  }
}

// Reading into a line of fixed length gives the first characters of the
// same records, with blanks after a shorter one, whatever the record needs.
TEST_F(RuntimeTest, ReadsIntoAFixedLineAsIntoARecord) {
  // A 70000-character line puts a record far longer than the ten-character line among the
  // contents.
  const std::string long_line(70000, 'x');
  const char* files[] = {
      "one\ntwo\n",      "a\rb\r\n\tc\n",        "\n\n", "", "A\nB",
      "0123456789abc\n", "ab\tcd\t\n0123456789",
  };
  std::vector<std::string> contents(std::begin(files), std::end(files));
  contents.push_back("x\n" + long_line + "\ny\n");
  // Bytes below 0x0E other than a line end, before and past the first
  // sixteen characters of a line, and CRs that end no line; each after a
  // first line, which the first read of a block takes.
  contents.push_back(std::string("x\nab\0cd\n\x0b\x0c\n", 11));
  contents.push_back("x\n0123456789abcdefgh\vij\n0123456789abcdefghij\f\n");
  contents.push_back("x\n0123456789abcdefghij\r\r\nk\r\n\r");
  contents.push_back("x\n0123456789abcdefghijklmnopq\rr\nlast\r");
  // Each file is read twice with fresh runtimes: first as whole records, which give the expected
  // text, then into a 10-character line. That line must hold the first ten characters of each
  // record padded with blanks, so "0123456789abc" gives "0123456789" and "A" gives "A" and nine
  // blanks.
  for (const std::string& bytes : contents) {
    SCOPED_TRACE(bytes.substr(0, 30));
    put(path("in"), bytes);
    Runtime& by_record = runtime();
    ASSERT_TRUE(by_record.open_unit(18, path("in"), "OLD", "READ"));
    const Records expected = records(by_record, 18);
    Runtime& by_line = runtime();
    ASSERT_TRUE(by_line.open_unit(18, path("in"), "OLD", "READ"));
    std::string scratch;
    for (const std::string& record : expected) {
      // The line starts zeroed on each pass, and every one of its ten bytes is compared, so the
      // read must fill the whole line, blanks included.
      std::array<char, 10> line{};
      ASSERT_TRUE(by_line.read_record(18, line, scratch));
      std::string wanted = record.substr(0, line.size());
      wanted.resize(line.size(), ' ');
      EXPECT_EQ(wanted, std::string(line.data(), line.size()));
    }
    std::array<char, 10> line{};
    // After the last record the line read also reports end of file, so both ways of reading see
    // the same number of records.
    EXPECT_TRUE(by_line.read_record(18, line, scratch).is_end_of_file());
  }
}

// A TAB moves to the next column that is a multiple of tab_size, counting from zero. With 8,
// "ab\tx" puts x at column 8 after six blanks; "abcdefgh\tx" is already at 8, so the TAB fills
// eight blanks and x lands at 16.
TEST_F(RuntimeTest, ExpandsTabsToTheTabInterval) {
  struct Case {
    int tab_size;
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {8, "\tx", "        x"},
      {8, "ab\tx", "ab      x"},
      {8, "abcdefgh\tx", "abcdefgh        x"},
      {8, "abcdefg\tx", "abcdefg x"},
      {4, "ab\t\tx", "ab      x"},
      {0, "ab\tx", "ab\tx"},       // interval 0 keeps the TAB
      {8, "a\r\tx", "a       x"},  // a dropped CR takes no column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    put(path("tabs"), std::string(c.line) + "\n");
    Settings settings = plain_settings();
    // The tab size is part of the settings given to the Runtime, so each case makes a new runtime.
    settings.tab_size = c.tab_size;
    Runtime& rt = runtime(settings);
    ASSERT_TRUE(rt.open_unit(19, path("tabs"), "OLD", "READ"));
    EXPECT_EQ(Records{c.expected}, records(rt, 19));
  }
}

TEST_F(RuntimeTest, LongRecordsCrossReadBlocks) {
  // Two 200000-character lines, one ending in LF and one in CRLF, then "end" with no line end:
  // each record must come out whole, whatever the reads in between.
  const std::string line(200000, 'x');
  put(path("long"), line + "\n" + line + "\r\nend");
  Runtime& rt = runtime();
  ASSERT_TRUE(rt.open_unit(19, path("long"), "OLD", "READ"));
  EXPECT_EQ((Records{line, line, "end"}), records(rt, 19));
}

TEST_F(RuntimeTest, OpenStatusesOnExistingAndMissingFiles) {
  struct Case {
    const char* status;
    const char* action;
    bool exists;
    const char* message;  // empty: the open succeeds
    int system_error;
  };
  // Status and action words are matched without regard to case or trailing blanks. OLD on a
  // missing file fails with ENOENT and no message, NEW on an existing file fails with a message
  // and no system error, and UNKNOWN or a blank status opens the file or creates it.
  const Case cases[] = {
      {"OLD", "READ", true, "", 0},
      {"old  ", "read ", true, "", 0},
      {"OLD", "", true, "", 0},
      {"OLD", "READ", false, "", ENOENT},
      {"NEW", "", false, "", 0},
      {"New", "", true, "Status 'NEW' specified for an existing file", 0},
      {"UNKNOWN", "", true, "", 0},
      {"unknown", "", false, "", 0},
      {"", "", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.action +
                 (c.exists ? " existing" : " missing"));
    fs::remove(path("f"));
    if (c.exists) {
      put(path("f"), "old content\n");
    }
    Runtime& rt = runtime();
    Outcome opened = rt.open_unit(21, path("f"), c.status, c.action);
    EXPECT_EQ(c.message, opened.message);
    EXPECT_EQ(c.system_error, opened.system_error);
    // A case succeeds only when it names neither a message nor a system error; a failed Outcome
    // then carries the statement name and unit number that the report prints.
    const bool expect_ok = *c.message == '\0' && c.system_error == 0;
    EXPECT_EQ(expect_ok, static_cast<bool>(opened));
    EXPECT_EQ(expect_ok, rt.is_connected(21));
    if (!expect_ok) {
      EXPECT_EQ("OPEN", opened.statement);
      EXPECT_EQ(21, opened.unit);
    }
    // close_unit succeeds even for a unit whose open failed, so each case closes the unit without
    // checking the open.
    EXPECT_TRUE(rt.close_unit(21));
    // Opening never changes a file; a created one is empty.
    if (c.exists) {
      EXPECT_EQ("old content\n", slurp(path("f")));
    } else {
      // A missing file is created only by a successful open, and it is created empty.
      EXPECT_EQ(expect_ok, fs::exists(path("f")));
      if (expect_ok) {
        EXPECT_EQ("", slurp(path("f")));
      }
    }
  }
}

TEST_F(RuntimeTest, FileNamesAreTrimmedAndBlankNamesRefused) {
  put(path("site1.dat"), "x\n");
  Runtime& rt = runtime();
  // Blanks around a file name are trimmed before the open. A name that is empty or all blanks is
  // refused with a message and leaves the unit unconnected.
  EXPECT_TRUE(
      rt.open_unit(19, "  " + path("site1.dat") + "   ", "OLD", "READ"));
  for (const char* name : {"", "     "}) {
    Outcome opened = rt.open_unit(18, name, "UNKNOWN");
    EXPECT_EQ("Bad file specification", opened.message);
    EXPECT_FALSE(rt.is_connected(18));
  }
}

TEST_F(RuntimeTest, ADirectoryIsNotAFile) {
  fs::create_directories(path("folder"));
  const struct {
    const char* status;
    const char* action;
  } cases[] = {
      {"OLD", "READ"}, {"OLD", ""}, {"UNKNOWN", ""}, {"UNKNOWN", "READ"}};
  // A folder given as a file name fails at the open with k_folder_error, and the fixed table
  // reports it as "Access Denied." on every platform.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.action);
    Runtime& rt = runtime();
    Outcome opened = rt.open_unit(19, path("folder"), c.status, c.action);
    EXPECT_EQ(k_folder_error, opened.system_error);
    EXPECT_EQ("? System Error:\n? Access Denied.\n? OPEN(UNIT=19,...\n",
              failure_report_text(opened, SystemTexts::fixed_table));
  }
  // NEW is refused because the name already exists, before the folder would be opened, so the
  // answer is the runtime's message and not a system error.
  Runtime& rt = runtime();
  EXPECT_EQ("Status 'NEW' specified for an existing file",
            rt.open_unit(20, path("folder"), "NEW").message);
}

TEST_F(RuntimeTest, SystemTextsForMissingFilesAndPaths) {
  struct Case {
    std::string name;
    const char* plain_text;
    int error;
  };
  put(path("plainfile"), "");
  // A missing file and a missing folder both fail with ENOENT, yet the fixed table names them
  // differently, so the Outcome carries more than the errno for the report to tell them apart.
  const Case cases[] = {
      {path("missing.dat"), "The system cannot find the file specified.",
       ENOENT},
      {path("nodir/missing.dat"), "The system cannot find the path specified.",
       ENOENT},
      {path("plainfile/missing.dat"),
       "The system cannot find the path specified.",
       test_platform::k_windows ? ENOENT : ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime& rt = runtime();
    Outcome opened = rt.open_unit(19, c.name, "OLD", "READ");
    EXPECT_EQ(c.error, opened.system_error);
    EXPECT_EQ(std::string("? System Error:\n? ") + c.plain_text +
                  "\n? OPEN(UNIT=19,...\n",
              failure_report_text(opened, SystemTexts::fixed_table));
    // Under SystemTexts::strerror the same Outcome reports the C library's text for its errno
    // instead.
    EXPECT_EQ(std::string("? System Error:\n? ") + std::strerror(c.error) +
                  "\n? OPEN(UNIT=19,...\n",
              failure_report_text(opened, SystemTexts::strerror));
  }
  // An Outcome built directly for ENOSPC on WRITE checks that table entry without needing a full
  // disk.
  Outcome full = Outcome::system_failure(ENOSPC, "WRITE", 18);
  EXPECT_EQ(
      "? System Error:\n? There is not enough space on the disk.\n"
      "? WRITE(UNIT=18,...\n",
      failure_report_text(full, SystemTexts::fixed_table));
}

TEST_F(RuntimeTest, PermissionDenied) {
  if (test_platform::k_windows) {
    GTEST_SKIP() << "Windows files carry no permission bits; "
                    "AFileHeldByAnotherProgram checks the same text there";
  }
  // Root may write any plain file, but not this one either.
  std::string locked = "/sys/kernel/notes";
  if (!test_platform::is_superuser()) {
    locked = path("locked");
    put(locked, "x\n");
    fs::permissions(locked, fs::perms::owner_read);
  } else if (!fs::exists(locked)) {
    GTEST_SKIP() << "no file that root may not write";
  }
  Runtime& rt = runtime();
  // UNKNOWN asks to write, so it fails with EACCES on the read-only file, while OLD with READ on
  // the same file succeeds.
  Outcome opened = rt.open_unit(18, locked, "UNKNOWN");
  EXPECT_EQ(EACCES, opened.system_error);
  EXPECT_EQ("? System Error:\n? Access Denied.\n? OPEN(UNIT=18,...\n",
            failure_report_text(opened, SystemTexts::fixed_table));
  EXPECT_TRUE(rt.open_unit(19, locked, "OLD", "READ"));
}

// A column file left open in a spreadsheet: Windows refuses to share it.
TEST_F(RuntimeTest, AFileHeldByAnotherProgram) {
  if (!test_platform::k_windows) {
    GTEST_SKIP() << "only Windows refuses to share an open file";
  }
  put(path("held_col"), "old\n");
  // hold_exclusively returns a handle number, negative on failure. The handle is released right
  // after the open so that the file can be read back and then removed.
  const int held = test_platform::hold_exclusively(path("held_col"));
  ASSERT_GE(held, 0);
  Runtime& rt = runtime();
  Outcome opened = rt.open_unit(18, path("held_col"), "UNKNOWN");
  test_platform::release(held);
  EXPECT_EQ(EACCES, opened.system_error);
  EXPECT_EQ("? System Error:\n? Access Denied.\n? OPEN(UNIT=18,...\n",
            failure_report_text(opened, SystemTexts::fixed_table));
  // The failed open left the file's content unchanged.
  EXPECT_EQ("old\n", slurp(path("held_col")));
}

TEST_F(RuntimeTest, WritesRecordsWithTheFlavoursLineEnd) {
  struct Case {
    Settings settings;
    const char* expected;
  };
  // Plain settings end each record with CRLF and keep CR bytes inside a record; mac settings end
  // it with LF and drop them, so "a\rb" is written as "ab". A record written with true stays open,
  // and the next record continues its line, so "prompt=" and "two" make one line.
  const Case cases[] = {
      {plain_settings(), "one\r\nprompt=two\r\na\rb\r\n"},
      {mac_settings(), "one\nprompt=two\nab\n"},  // CR bytes are left out
  };
  for (const Case& c : cases) {
    Runtime& rt = runtime(c.settings);
    ASSERT_TRUE(rt.open_unit(18, path("out"), "UNKNOWN"));
    EXPECT_TRUE(rt.write_record(18, "one", false));
    EXPECT_TRUE(rt.write_record(18, "prompt=", true));
    EXPECT_TRUE(rt.write_record(18, "two", false));
    EXPECT_TRUE(rt.write_record(18, "a\rb", false));
    EXPECT_TRUE(rt.close_unit(18));
    EXPECT_EQ(c.expected, slurp(path("out")));
  }
}

TEST_F(RuntimeTest, ALongRecordIsOneLine) {
  // A 9005-character record is written as one line with a single line end, not split.
  const std::string row(9005, '7');
  Runtime& rt = runtime();
  ASSERT_TRUE(rt.open_unit(18, path("row"), "UNKNOWN"));
  EXPECT_TRUE(rt.write_record(18, row, false));
  EXPECT_TRUE(rt.close_unit(18));
  EXPECT_EQ(row + "\r\n", slurp(path("row")));
}

TEST_F(RuntimeTest, WritingCutsTheOldTailButOpeningAloneKeepsIt) {
  std::string hundred;
  for (int i = 1; i <= 100; ++i) {
    hundred += "old line " + std::to_string(i) + "\n";
  }
  put(path("f"), hundred);
  Runtime& rt = runtime(mac_settings());
  // Opening an existing file with UNKNOWN and closing it without a write keeps all 100 lines. The
  // first write after an open cuts the file at that point, so three short records leave only those
  // three.
  ASSERT_TRUE(rt.open_unit(18, path("f"), "UNKNOWN"));
  EXPECT_TRUE(rt.close_unit(18));
  EXPECT_EQ(hundred, slurp(path("f")));

  ASSERT_TRUE(rt.open_unit(18, path("f"), "UNKNOWN"));
  for (const char* record : {"a", "b", "c"}) {
    EXPECT_TRUE(rt.write_record(18, record, false));
  }
  EXPECT_TRUE(rt.close_unit(18));
  EXPECT_EQ("a\nb\nc\n", slurp(path("f")));
}

TEST_F(RuntimeTest, WritingAfterARewindReplacesTheFile) {
  Runtime& rt = runtime(mac_settings());
  ASSERT_TRUE(rt.open_unit(18, path("f"), "UNKNOWN"));
  // 20000 records of 26 characters plus LF, 540000 bytes, go out before the rewind. The first
  // write after the rewind starts the file over, so none of them remain.
  std::string many;
  for (int i = 0; i < 20000; ++i) {  // more than one output block
    ASSERT_TRUE(rt.write_record(18, "a long line of output text", false));
  }
  EXPECT_TRUE(rt.rewind_unit(18));
  EXPECT_TRUE(rt.write_record(18, "short", false));
  EXPECT_TRUE(rt.close_unit(18));
  EXPECT_EQ("short\n", slurp(path("f")));
}

TEST_F(RuntimeTest, RewindAndBackspace) {
  put(path("f"), "r1\nr2\r\nr3\nr4");
  Runtime& rt = runtime();
  ASSERT_TRUE(rt.open_unit(19, path("f"), "OLD", "READ"));
  std::string record;
  // next turns end of file into "<end>" so the expected order reads as one run of strings.
  auto next = [&] {
    Outcome got = rt.read_record(19, record);
    return got.is_end_of_file() ? std::string("<end>") : record;
  };
  // No read yet: nothing moves.
  EXPECT_TRUE(rt.backspace_unit(19));
  // Each backspace steps back over one record already read: after r3, two backspaces lead to r2.
  // Before any read it does nothing, and once end of file has been met it stays at the end instead
  // of going back to r4.
  EXPECT_EQ("r1", next());
  EXPECT_EQ("r2", next());
  EXPECT_EQ("r3", next());
  EXPECT_TRUE(rt.backspace_unit(19));
  EXPECT_EQ("r3", next());
  EXPECT_TRUE(rt.backspace_unit(19));
  EXPECT_TRUE(rt.backspace_unit(19));
  EXPECT_EQ("r2", next());
  EXPECT_EQ("r3", next());
  EXPECT_EQ("r4", next());  // the last line, without a line end
  EXPECT_TRUE(rt.backspace_unit(19));
  EXPECT_EQ("r4", next());
  EXPECT_EQ("<end>", next());
  // After the end of the file a backspace stays at the end.
  EXPECT_TRUE(rt.backspace_unit(19));
  EXPECT_EQ("<end>", next());
  EXPECT_TRUE(rt.rewind_unit(19));
  EXPECT_EQ("r1", next());
  EXPECT_TRUE(rt.backspace_unit(19));
  EXPECT_EQ("r1", next());
}

TEST_F(RuntimeTest, BackspaceOverAnEmptyFirstRecord) {
  // A backspace over an empty first record returns to it: the empty record is read twice before
  // "r2".
  put(path("f"), "\nr2\n");
  Runtime& rt = runtime();
  ASSERT_TRUE(rt.open_unit(19, path("f"), "OLD", "READ"));
  std::string record = "x";
  ASSERT_TRUE(rt.read_record(19, record));
  EXPECT_EQ("", record);
  EXPECT_TRUE(rt.backspace_unit(19));
  ASSERT_TRUE(rt.read_record(19, record));
  EXPECT_EQ("", record);
  ASSERT_TRUE(rt.read_record(19, record));
  EXPECT_EQ("r2", record);
}

TEST_F(RuntimeTest, APipeMovesBackOneRecordOnly) {
  if (!k_has_named_pipes) {
    GTEST_SKIP() << "named pipes made by mkfifo are POSIX only";
  }
  const std::string pipe = path("pipe");
  ASSERT_EQ(0, make_named_pipe(pipe));
  // The writer opens its end after the unit's open has started waiting.
  std::thread writer(
      [&] { std::ofstream(pipe, std::ios::binary) << "r1\nr2\n"; });
  Runtime& rt = runtime();
  Outcome opened = rt.open_unit(19, pipe, "OLD", "READ");
  // Joined only after the open returns, because opening a FIFO for reading waits until a writer
  // opens it.
  writer.join();
  ASSERT_TRUE(opened);
  std::string record;
  // Nothing read yet: a backspace has nowhere to go and succeeds.
  EXPECT_TRUE(rt.backspace_unit(19));
  ASSERT_TRUE(rt.read_record(19, record));
  EXPECT_EQ("r1", record);
  // The record just read is still held: the unit steps back over it, and
  // reads it again.
  EXPECT_TRUE(rt.backspace_unit(19));
  ASSERT_TRUE(rt.read_record(19, record));
  EXPECT_EQ("r1", record);
  ASSERT_TRUE(rt.read_record(19, record));
  EXPECT_EQ("r2", record);
  // Two, though three reads were made: the read of r1 after the backspace is not counted again.
  EXPECT_EQ(2, rt.read_facts(19).records);
  // Steps back over r2, the record still held, and succeeds.
  EXPECT_TRUE(rt.backspace_unit(19));
  // What was handed over before it cannot be read again.
  Outcome stepped = rt.backspace_unit(19);
  EXPECT_EQ(ESPIPE, stepped.system_error);
  EXPECT_EQ("BACKSPACE", stepped.statement);
  // A rewind on a pipe fails with ESPIPE as well, and for ESPIPE the fixed-table report gives
  // strerror's text.
  Outcome rewound = rt.rewind_unit(19);
  EXPECT_EQ(ESPIPE, rewound.system_error);
  EXPECT_EQ("? System Error:\n? " + std::string(std::strerror(ESPIPE)) +
                "\n? REWIND(UNIT=19,...\n",
            failure_report_text(rewound, SystemTexts::fixed_table));
}

TEST_F(RuntimeTest, WriteToAReadOnlyUnitFails) {
  // A write on a unit opened with READ fails with a runtime message, not a system error.
  // report_failure writes three lines to the error stream and ends the run with -1, and the file
  // stays as it was.
  put(path("in"), "x\n");
  Runtime& rt = runtime();
  ASSERT_TRUE(rt.open_unit(19, path("in"), "OLD", "READ"));
  Outcome wrote = rt.write_record(19, "y", false);
  EXPECT_EQ("File not open for write", wrote.message);
  EXPECT_EQ(-1, run_end_status([&] { rt.report_failure(wrote); }));
  EXPECT_EQ(
      "? FORTRAN Runtime Error:\n? File not open for write\n"
      "? WRITE(UNIT=19,...\n",
      err_.str());
  EXPECT_EQ("x\n", slurp(path("in")));
}

TEST_F(RuntimeTest, ConsoleRecordsAndPrompts) {
  in_.str("first\r\nsecond\tx\nlast without end");
  for (const Settings& settings : {plain_settings(), mac_settings()}) {
    // in_ is rewound and its error flags are cleared because the previous pass read it to the end.
    in_.clear();
    in_.seekg(0);
    out_.str("");
    Runtime& rt = runtime(settings);
    const char* end = settings.line_end == LineEnd::crlf ? "\r\n" : "\n";
    // The prompt written with true stays on the line, so " enter =" and "line" join. Console reads
    // follow the file rules: the TAB is expanded to column 8, and the last line comes back without
    // a line end.
    EXPECT_TRUE(rt.write_record(k_console_unit, " enter =", true));
    EXPECT_TRUE(rt.write_record(k_console_unit, "line", false));
    EXPECT_EQ(std::string(" enter =line") + end, out_.str());
    EXPECT_EQ((Records{"first", "second  x", "last without end"}),
              records(rt, k_console_unit));
  }
}

// The report when the console input ends and nobody handles it.
constexpr std::string_view k_end_of_console_report =
    "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n"
    "? READ(UNIT=*,...\n";

TEST_F(RuntimeTest, EndOfConsoleInputReport) {
  // With empty console input the first read meets end of file. Reporting it ends the run with -1,
  // and under mac settings the closing question is still written even though no line can be read.
  for (const Settings& settings : {plain_settings(), mac_settings()}) {
    in_.clear();
    in_.str("");
    out_.str("");
    err_.str("");
    Runtime& rt = runtime(settings);
    std::string record;
    Outcome got = rt.read_record(k_console_unit, record);
    ASSERT_TRUE(got.is_end_of_file());
    EXPECT_EQ(-1, run_end_status([&] { rt.report_failure(got); }));
    EXPECT_EQ(k_end_of_console_report, err_.str());
    EXPECT_EQ(
        settings.wait_after_failure ? "Press RETURN to quit the program." : "",
        out_.str());
  }
}

// Typed answers, one a call; keeps the prompts and answer kinds it was given.
class ScriptedEditor : public ConsoleEditor {
 public:
  explicit ScriptedEditor(std::vector<std::string> lines)
      : lines_(std::move(lines)) {}
  // Records each prompt and answer kind it is given, then hands out the next scripted line; once
  // the lines are used up it returns false, which the runtime takes as the end of the input.
  bool read_line(std::string_view prompt, ConsoleAnswer answer,
                 std::string& line) override {
    prompts.emplace_back(prompt);
    answers.push_back(answer);
    if (next_ == lines_.size()) {
      return false;
    }
    line = lines_[next_++];
    return true;
  }

  std::vector<std::string> prompts;
  std::vector<ConsoleAnswer> answers;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

TEST_F(RuntimeTest, TheEditorShowsTheOpenLineAsItsPrompt) {
  for (const Settings& settings : {plain_settings(), mac_settings()}) {
    in_.str("not read\n");
    out_.str("");
    // With an editor, a prompt left open by writes with true is held and given to the editor as
    // its prompt instead of being written. The editor's answer loses its CR and has its TAB
    // expanded like a file record, and in_ is never read.
    ScriptedEditor editor({"a\tb\r", "second"});
    Runtime& rt = runtime(settings, &editor);
    const char* end = settings.line_end == LineEnd::crlf ? "\r\n" : "\n";
    EXPECT_TRUE(rt.write_record(k_console_unit, "before", false));
    EXPECT_TRUE(rt.write_record(k_console_unit, " enter =", true));
    EXPECT_TRUE(rt.write_record(k_console_unit, "\r more", true));
    // The open line is the editor's to show: the program writes none of it.
    EXPECT_EQ(std::string("before") + end, out_.str());
    // The answer is a record like a line read from a stream.
    EXPECT_EQ((Records{"a       b", "second"}), records(rt, k_console_unit));
    // Two held pieces join into one prompt; the mac settings drop the CR as on any write.
    const std::string prompt =
        settings.drop_cr_on_write ? " enter = more" : " enter =\r more";
    // The typed line end closed the open line: the next read has no prompt.
    EXPECT_EQ((Records{prompt, "", ""}), editor.prompts);
    // All of "not read\n" is still ahead of in_'s read position.
    EXPECT_EQ("not read\n", in_.str().substr(in_.tellg()));
  }
}

TEST_F(RuntimeTest, AHeldPromptIsWrittenWhenNoReadFollows) {
  ScriptedEditor editor({});
  Runtime& rt = runtime(plain_settings(), &editor);
  // A held prompt with no read after it is written when the next record or the stop comes. "open "
  // joins "closed" on one line, and "open again" goes out without a line end when stop_run ends
  // the run with status 0 and writes its message to the error stream.
  EXPECT_TRUE(rt.write_record(k_console_unit, "open ", true));
  EXPECT_TRUE(rt.write_record(k_console_unit, "closed", false));
  EXPECT_TRUE(rt.write_record(k_console_unit, "open again", true));
  EXPECT_EQ(0, run_end_status([&] { rt.stop_run("stopped"); }));
  EXPECT_EQ("open closed\r\nopen again", out_.str());
  EXPECT_EQ("stopped\n", err_.str());
  EXPECT_TRUE(editor.prompts.empty());
}

TEST_F(RuntimeTest, TheAnswerKindHoldsForTheNextReadOnly) {
  ScriptedEditor editor({"site1.dat", "f"});
  Runtime& rt = runtime(plain_settings(), &editor);
  // The kind applies to one read only: the first editor call gets file_name, and the next two get
  // text, the last of them being the read that meets the end of the input.
  rt.expect_console_answer(ConsoleAnswer::file_name);
  EXPECT_EQ((Records{"site1.dat", "f"}), records(rt, k_console_unit));
  EXPECT_EQ(
      (std::vector<ConsoleAnswer>{ConsoleAnswer::file_name, ConsoleAnswer::text,
                                  ConsoleAnswer::text}),
      editor.answers);
}

// After the editor has met the end of the input, the wait for RETURN does
// not ask it again: the closing question is written and the run ends.
TEST_F(RuntimeTest, EndOfInputThroughTheEditor) {
  ScriptedEditor editor({});
  Runtime& rt = runtime(mac_settings(), &editor);
  // The editor is asked once, for the read, with the open prompt. After it returns false, the wait
  // for RETURN writes its question to out_ itself.
  EXPECT_TRUE(rt.write_record(k_console_unit, " enter =", true));
  std::string record;
  Outcome got = rt.read_record(k_console_unit, record);
  ASSERT_TRUE(got.is_end_of_file());
  EXPECT_EQ(-1, run_end_status([&] { rt.report_failure(got); }));
  EXPECT_EQ(k_end_of_console_report, err_.str());
  EXPECT_EQ("Press RETURN to quit the program.", out_.str());
  EXPECT_EQ((Records{" enter ="}), editor.prompts);
}

// Without the end of the input, the closing question is the editor's prompt.
TEST_F(RuntimeTest, TheWaitForReturnReadsThroughTheEditor) {
  // With an empty scripted line still to give, the wait for RETURN asks the editor, with its
  // question as the prompt, and writes nothing to out_.
  ScriptedEditor editor({""});
  Runtime& rt = runtime(mac_settings(), &editor);
  Outcome opened = rt.open_unit(19, path("missing.dat"), "OLD", "READ");
  EXPECT_EQ(-1, run_end_status([&] { rt.report_failure(opened); }));
  EXPECT_EQ("", out_.str());
  EXPECT_EQ((Records{"Press RETURN to quit the program."}), editor.prompts);
}

TEST_F(RuntimeTest, FailureReportClosesUnitsFirstAndMacWaitsForALine) {
  // Before reporting, the failure closes the open units, so the record written to unit 18 is in
  // its file. Under mac settings the wait then takes exactly one console line, the empty first
  // one.
  in_.str("\nnot read\n");
  Runtime& rt = runtime(mac_settings());
  ASSERT_TRUE(rt.open_unit(18, path("col"), "UNKNOWN"));
  ASSERT_TRUE(rt.write_record(18, "written before", false));
  Outcome opened = rt.open_unit(19, path("missing.dat"), "OLD", "READ");
  EXPECT_EQ(-1, run_end_status([&] { rt.report_failure(opened); }));
  EXPECT_EQ("written before\n", slurp(path("col")));
  EXPECT_EQ(std::string("? System Error:\n? ") + std::strerror(ENOENT) +
                "\n? OPEN(UNIT=19,...\n",
            err_.str());
  EXPECT_EQ("Press RETURN to quit the program.", out_.str());
  std::string rest;
  std::getline(in_, rest);
  EXPECT_EQ("not read", rest);  // exactly one line was waited for
}

TEST_F(RuntimeTest, StopMessagesAndStatus) {
  struct Case {
    const char* message;
    int status;
    const char* error_text;
  };
  // stop_run writes a non-blank message with a line end to the error stream and nothing for a
  // blank or empty one. It closes every unit, so the written records reach their files, and it
  // ends the run with the status given.
  const Case cases[] = {
      {" ", 0, ""},
      {"", 0, ""},
      {"x", 0, "x\n"},
      {"sbr trrw:  over 25 text lines", 1, "sbr trrw:  over 25 text lines\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    err_.str("");
    out_.str("");
    Runtime& rt = runtime(mac_settings());
    ASSERT_TRUE(rt.open_unit(18, path("col"), "UNKNOWN"));
    ASSERT_TRUE(rt.write_record(18, "kept", false));
    EXPECT_EQ(c.status,
              run_end_status([&] { rt.stop_run(c.message, c.status); }));
    EXPECT_EQ(c.error_text, err_.str());
    EXPECT_EQ("", out_.str());  // a stop has no closing wait
    EXPECT_EQ("kept\n", slurp(path("col")));
    EXPECT_FALSE(rt.is_connected(18));
  }
}

TEST_F(RuntimeTest, FullDiskWriteIsReportedOnce) {
  if (!k_has_full_device || !fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  Runtime& rt = runtime();
  // /dev/full refuses every write with ENOSPC. Rows of 9005 bytes are written, up to 100, until
  // one fails, so the failure shows on a write even if the runtime holds output back, and it is
  // reported once, as a WRITE failure.
  ASSERT_TRUE(rt.open_unit(18, "/dev/full", "UNKNOWN"));
  const std::string row(9005, '1');
  Outcome wrote;
  // The loop stops at the first failed write and keeps that Outcome for the report.
  for (int i = 0; i < 100 && wrote; ++i) {
    wrote = rt.write_record(18, row, false);
  }
  ASSERT_FALSE(wrote);
  EXPECT_EQ(-1, run_end_status([&] { rt.report_failure(wrote); }));
  EXPECT_EQ(
      "? System Error:\n? There is not enough space on the disk.\n"
      "? WRITE(UNIT=18,...\n",
      err_.str());
}

TEST_F(RuntimeTest, FullDiskAtTheEndIsACloseFailure) {
  if (!k_has_full_device || !fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  Runtime& rt = runtime();
  ASSERT_TRUE(rt.open_unit(20, "/dev/full", "UNKNOWN"));
  // This small record is accepted; the ENOSPC appears only when the stop closes the unit. It is
  // reported as a CLOSE failure, and the run ends with -1 instead of the stop's 0.
  ASSERT_TRUE(rt.write_record(20, "pending", false));
  EXPECT_EQ(-1, run_end_status([&] { rt.stop_run(" "); }));
  EXPECT_EQ(
      "? System Error:\n? There is not enough space on the disk.\n"
      "? CLOSE(UNIT=20,...\n",
      err_.str());
}

TEST_F(RuntimeTest, OpeningAConnectedUnitClosesItFirst) {
  Runtime& rt = runtime(mac_settings());
  // Reopening a connected unit closes its old file first, so "to a" is in a before the unit moves
  // on to b.
  ASSERT_TRUE(rt.open_unit(18, path("a"), "UNKNOWN"));
  ASSERT_TRUE(rt.write_record(18, "to a", false));
  ASSERT_TRUE(rt.open_unit(18, path("b"), "UNKNOWN"));
  EXPECT_EQ("to a\n", slurp(path("a")));
  // Records go to the unit's new file, and reads take it from there too.
  ASSERT_TRUE(rt.write_record(18, "to b", false));
  ASSERT_TRUE(rt.close_unit(18));
  EXPECT_EQ("to b\n", slurp(path("b")));
  ASSERT_TRUE(rt.open_unit(18, path("a"), "OLD"));
  EXPECT_EQ(Records{"to a"}, records(rt, 18));
  ASSERT_TRUE(rt.close_unit(18));
  ASSERT_TRUE(rt.open_unit(18, path("b"), "OLD"));
  EXPECT_EQ(Records{"to b"}, records(rt, 18));
}

// With whole_files a file written appears under its own name only when it
// is put in place, and goes if it is not; meanwhile it is a temporary file
// beside it whose name no output pattern matches. The system's files and
// those in memory do the same.
TEST_F(RuntimeTest, WholeFilesAppearOnlyWhenPutInPlace) {
  Settings settings = mac_settings();
  settings.whole_files = true;
  file::MemoryFiles memory;
  for (const bool in_memory : {false, true}) {
    SCOPED_TRACE(in_memory ? "in memory" : "on disk");
    // While use holds memory, the runtime and name_exists work on memory's files instead of the
    // disk, as the reads through bytes show.
    std::optional<file::FilesInUse> use;
    if (in_memory) {
      use.emplace(memory);
    }
    const auto exists = [&](const std::string& name) {
      return file::name_exists(path(name));
    };
    const auto bytes = [&](const std::string& name) {
      return in_memory ? *memory.bytes(path(name)) : slurp(path(name));
    };
    for (const bool put_in_place : {true, false}) {
      // Each pass starts both stores from the same state: only old_tab exists, holding "earlier".
      scratch_->empty();
      memory.clear();
      memory.put(path("old_tab"), "earlier\n");
      put(path("old_tab"), "earlier\n");
      Runtime& rt = runtime(settings);
      ASSERT_TRUE(rt.open_unit(18, path("new_tab"), "UNKNOWN"));
      ASSERT_TRUE(rt.open_unit(20, path("old_tab"), "UNKNOWN"));
      ASSERT_TRUE(rt.write_record(18, "new", false));
      ASSERT_TRUE(rt.write_record(20, "replaced", false));
      // After the close, the output sits only in the temporary files, named with a leading dot and
      // ".tmp"; new_tab does not exist yet, and old_tab keeps its earlier text.
      ASSERT_TRUE(rt.close_all_units());
      EXPECT_FALSE(exists("new_tab"));
      EXPECT_EQ("earlier\n", bytes("old_tab"));
      EXPECT_EQ("new\n", bytes(".new_tab.tmp"));
      EXPECT_EQ("replaced\n", bytes(".old_tab.tmp"));
      if (put_in_place) {
        ASSERT_TRUE(rt.put_files_in_place());
      }
      // Dropping the runtime removes any temporary files left over. Without put_files_in_place,
      // new_tab never appears and old_tab keeps "earlier".
      runtime_.reset();
      EXPECT_FALSE(exists(".new_tab.tmp"));
      EXPECT_FALSE(exists(".old_tab.tmp"));
      EXPECT_EQ(put_in_place, exists("new_tab"));
      EXPECT_EQ(put_in_place ? "replaced\n" : "earlier\n", bytes("old_tab"));
    }
  }
}

// A temporary name that is taken (a run stopped by force, or another run
// in the same folder) is left alone: the next one is tried.
TEST_F(RuntimeTest, ATemporaryNameThatIsTakenIsLeftAlone) {
  Settings settings = plain_settings();
  settings.whole_files = true;
  // With ".out.tmp" already present, the runtime writes to ".out.1.tmp", puts that in place as
  // out, and leaves the other file as it was.
  put(path(".out.tmp"), "another run's\n");
  Runtime& rt = runtime(settings);
  ASSERT_TRUE(rt.open_unit(18, path("out"), "UNKNOWN"));
  ASSERT_TRUE(rt.write_record(18, "mine", false));
  ASSERT_TRUE(rt.close_unit(18));
  EXPECT_EQ("mine\r\n", slurp(path(".out.1.tmp")));
  ASSERT_TRUE(rt.put_files_in_place());
  EXPECT_EQ("mine\r\n", slurp(path("out")));
  EXPECT_EQ("another run's\n", slurp(path(".out.tmp")));
}

// What a stop does before the program ends (a signal handler on POSIX, a
// thread of its own on Windows), done directly: the temporary files open at
// that moment go, while they are still open, and the line of the file in
// progress goes to the error stream; the files put in place stay.
TEST_F(RuntimeTest, AStopRemovesTheOpenTemporaryFiles) {
  Settings settings = mac_settings();
  settings.whole_files = true;
  Runtime& rt = runtime(settings);
  ASSERT_TRUE(rt.open_unit(18, path("done_tab"), "UNKNOWN"));
  ASSERT_TRUE(rt.write_record(18, "done", false));
  ASSERT_TRUE(rt.close_unit(18));
  ASSERT_TRUE(rt.put_files_in_place());
  ASSERT_TRUE(rt.open_unit(18, path("begun_tab"), "UNKNOWN"));
  ASSERT_TRUE(rt.open_unit(19, path("begun.csv"), "UNKNOWN"));
  ASSERT_TRUE(rt.write_record(18, "begun", false));
  // StopCleanUp holds the line that clean_up_after_stop writes to the error stream.
  StopCleanUp clean_up;
  clean_up.set_line("begun.dat: stopped; none of its files is written\n");
  ::testing::internal::CaptureStderr();
  // Removes the temporary files of the units open at that moment, begun_tab's and begun.csv's;
  // done_tab, already put in place, is not among them.
  clean_up_after_stop();
  EXPECT_EQ("begun.dat: stopped; none of its files is written\n",
            ::testing::internal::GetCapturedStderr());
  // Windows deletes an open file once its last handle closes.
  if (!test_platform::k_windows) {
    EXPECT_FALSE(fs::exists(path(".begun_tab.tmp")));
  }
  // Closing the units afterwards still succeeds, and only done_tab remains in the folder, with its
  // text.
  ASSERT_TRUE(rt.close_all_units());
  std::vector<std::string> left;
  for (const auto& [name, bytes] : test_support::files_in(dir_)) {
    left.push_back(name);
  }
  EXPECT_EQ(std::vector<std::string>{"done_tab"}, left);
  EXPECT_EQ("done\n", slurp(path("done_tab")));
}

// The low twelve mode bits, setuid, setgid and sticky included; a failed stat is a test failure
// and yields the bits of the zeroed struct.
mode_t permission_bits(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(0, ::stat(name.c_str(), &info));
  return info.st_mode & 07777;
}

TEST_F(RuntimeTest, PermissionsOfCreatedFiles) {
  if (!k_has_permission_bits) {
    GTEST_SKIP() << "Windows files carry no permission bits";
  }
  // With the umask at 022, a new file gets 0644 unless permissions_from_umask is set and
  // umask_bits is given; then it gets exactly those bits. Without umask_bits, the 0664 base is
  // reduced by the process umask.
  const auto old_mask = ::umask(022);
  struct Case {
    bool from_umask;
    std::optional<unsigned> bits;
    mode_t expected;
  };
  const Case cases[] = {
      {false, std::nullopt, 0644},  // the system default, 0666 less 022
      {false, 0600, 0644},          // only the mac flavour reads UMASK
      {true, std::nullopt, 0644},   // 0664 less 022
      {true, 0600, 0600},
      {true, 0777, 0777},  // exactly the bits given, not reduced by the mask
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    fs::remove(path("new"));
    Settings settings = mac_settings();
    settings.permissions_from_umask = c.from_umask;
    settings.umask_bits = c.bits;
    Runtime& rt = runtime(settings);
    ASSERT_TRUE(rt.open_unit(18, path("new"), "NEW"));
    EXPECT_TRUE(rt.close_unit(18));
    EXPECT_EQ(c.expected, permission_bits(path("new")));
  }
  ::umask(002);
  // With the process umask at 002 and mac settings, which set no umask_bits, a new file gets 0664,
  // the 0664 base less 002, so the process umask is read at the time of the open.
  Settings settings = mac_settings();
  Runtime& rt = runtime(settings);
  fs::remove(path("new"));
  ASSERT_TRUE(rt.open_unit(18, path("new"), "UNKNOWN"));
  EXPECT_TRUE(rt.close_unit(18));
  EXPECT_EQ(0664u, permission_bits(path("new")));
  ::umask(old_mask);
}

}  // namespace
}  // namespace io
