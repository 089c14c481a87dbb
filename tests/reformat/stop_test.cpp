// A run over files stopped part way, as a user stops it: colreformat-mac
// started on three files, the second a named pipe that gets its first line
// and is then held open, so that each signal comes while that file's
// outputs are begun. POSIX only: Windows tests the clean-up directly
// (tests/io/runtime_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using test_support::slurp;

// Long enough for a loaded machine; a wait that runs out fails the case.
constexpr auto k_patience = std::chrono::seconds(20);

const fs::path k_site1 = fs::path(REFORMAT_EXAMPLES_DIR) / "site1.dat";

// The program on first.dat, pipe.dat and last.dat, in folder, with its
// error stream in errors; ignore_sigint as a shell's background job has it.
pid_t start(const fs::path& folder, bool ignore_sigint) {
  const pid_t child = ::fork();
  if (child != 0) {
    return child;
  }
  if (::chdir(folder.c_str()) != 0) {
    ::_exit(126);
  }
  const int out = ::open("../stop.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open("../stop.errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  ::signal(SIGINT, ignore_sigint ? SIG_IGN : SIG_DFL);
  for (const int number : {SIGHUP, SIGPIPE, SIGTERM}) {
    ::signal(number, SIG_DFL);
  }
  const char* program = REFORMAT_MAC_PROGRAM;
  ::execl(program, program, "--csv", "first.dat", "pipe.dat", "last.dat",
          static_cast<char*>(nullptr));
  ::_exit(127);
}

bool wait_for_file(const fs::path& name) {
  const auto until = std::chrono::steady_clock::now() + k_patience;
  while (!fs::exists(name)) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The names alone: reading the pipe would wait for a writer.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class StopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("stop_test_" + test_support::current_test_name());
    folder_ = scratch_->path() / "run";
    fs::create_directories(folder_);
    fs::copy_file(k_site1, folder_ / "first.dat");
    fs::copy_file(k_site1, folder_ / "last.dat");
    ASSERT_EQ(0, ::mkfifo((folder_ / "pipe.dat").c_str(), 0600));
  }

  // Starts the program and holds the pipe open with its first line in it,
  // until the pipe's column file is begun.
  pid_t start_and_hold(bool ignore_sigint) {
    // Read and write: the open does not wait for the program, and the pipe
    // never ends while it is held. The program does not inherit it.
    pipe_ = ::open((folder_ / "pipe.dat").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_LE(0, pipe_);
    const std::string first = "Yearly data of a site on a pipe\n";
    EXPECT_EQ(static_cast<ssize_t>(first.size()),
              ::write(pipe_, first.data(), first.size()));
    const pid_t child = start(folder_, ignore_sigint);
    EXPECT_TRUE(wait_for_file(folder_ / ".pipe_tab.tmp"))
        << "the pipe's column file was not begun";
    return child;
  }

  void TearDown() override {
    if (pipe_ >= 0) {
      ::close(pipe_);
    }
    scratch_.reset();
  }

  std::optional<test_support::ScratchFolder> scratch_;
  fs::path folder_;
  int pipe_ = -1;
};

// The file in progress leaves nothing, the one before stays whole, the one
// after is not begun, one line names the file, and the program ends by the
// signal itself.
TEST_F(StopTest, EachSignalRemovesTheFileInProgress) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(::strsignal(number));
    for (const std::string& name : names_in(folder_)) {
      if (!name.ends_with(".dat")) {
        fs::remove(folder_ / name);
      }
    }
    const pid_t child = start_and_hold(false);
    ASSERT_EQ(0, ::kill(child, number));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ::close(pipe_);
    pipe_ = -1;
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(number, WTERMSIG(status));
    EXPECT_EQ("pipe.dat: stopped; none of its files is written\n",
              slurp(scratch_->path() / "stop.errors"));
    EXPECT_EQ("first.dat: 4 series, 1948 to 1954; wrote first_tab, first.csv\n",
              slurp(scratch_->path() / "stop.out"));
    EXPECT_EQ((std::vector<std::string>{"first.csv", "first.dat", "first_tab",
                                        "last.dat", "pipe.dat"}),
              names_in(folder_));
    EXPECT_NE(std::string::npos,
              slurp(folder_ / "first_tab").find(" 1954  *******  *******"));
  }
}

// A signal that was ignored when the program started stays ignored: the
// run goes on to its end. The pipe cannot be read a second time, so that
// file fails and the last one is written.
TEST_F(StopTest, AnIgnoredSignalStaysIgnored) {
  const pid_t child = start_and_hold(true);
  ASSERT_EQ(0, ::kill(child, SIGINT));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(255, WEXITSTATUS(status));
  EXPECT_EQ("pipe.dat: " + std::string(std::strerror(ESPIPE)) + "\n",
            slurp(scratch_->path() / "stop.errors"));
  EXPECT_EQ((std::vector<std::string>{"first.csv", "first.dat", "first_tab",
                                      "last.csv", "last.dat", "last_tab",
                                      "pipe.dat"}),
            names_in(folder_));
}

}  // namespace
