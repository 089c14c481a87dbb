// The programs at a terminal, where answers are typed through the line
// editor. Each case starts the real program in a pseudo-terminal, in a fresh
// folder holding site1.dat, waits for each prompt and types its keys. A run
// that writes its files is compared with the run that the same answers give
// when they come from a stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#if __has_include(<pty.h>)
#include <pty.h>
#elif __has_include(<util.h>)
#include <util.h>
#else
#include <libutil.h>
#endif

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reformat/flavor.h"
#include "reformat/run.h"
#include "support/files.h"
#include "support/scratch.h"

namespace reformat {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine; a wait that runs out fails the case.
constexpr auto k_patience = std::chrono::seconds(10);

const fs::path k_examples = REFORMAT_EXAMPLES_DIR;

using test_support::files_in;
using test_support::slurp;

// A fresh folder holding site1.dat, and the same file under input_name.
void put_site1(const fs::path& dir, const std::string& input_name) {
  fs::copy_file(k_examples / "site1.dat", dir / "site1.dat");
  if (input_name != "site1.dat") {
    fs::copy_file(k_examples / "site1.dat", dir / input_name);
  }
}

fs::path errors_file(const fs::path& folder) {
  return folder.string() + ".errors";
}

// One program running in a pseudo-terminal: everything it shows is kept in
// screen, its error stream goes to a file of its own.
class TerminalRun {
 public:
  TerminalRun(const char* program, const fs::path& folder,
              const std::string& term, const std::string& locale) {
    const std::string errors = errors_file(folder).string();
    // HOME is the scratch folder, so that no editor set-up file is read.
    std::vector<std::string> env = {"TERM=" + term, "HOME=" + folder.string()};
    if (!locale.empty()) {
      env.push_back("LC_ALL=" + locale);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 120;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 2) < 0 || ::chdir(folder.c_str()) != 0) {
        ::_exit(120);
      }
      char* argv[] = {const_cast<char*>(program), nullptr};
      ::execve(program, argv, envp.data());
      ::_exit(121);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) {
      ::close(master_);
    }
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& screen() const { return screen_; }

  // Waits until text shows after what earlier waits found, then until the
  // editor has put the terminal out of line mode, so that the keys typed
  // next reach the editor one by one.
  bool wait_for_prompt(const std::string& text) {
    const auto deadline = Clock::now() + k_patience;
    std::size_t found;
    while ((found = screen_.find(text, seen_)) == std::string::npos) {
      if (!read_some(deadline)) {
        return false;
      }
    }
    seen_ = found + text.size();
    termios mode{};
    while (::tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) != 0) {
      if (Clock::now() > deadline) {
        return false;
      }
      (void)read_some(Clock::now() + std::chrono::milliseconds(10));
    }
    return true;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(static_cast<ssize_t>(keys.size()),
              ::write(master_, keys.data(), keys.size()));
  }

  // The exit status, or -1000 when the program does not end in time.
  int wait_for_exit() {
    const auto deadline = Clock::now() + k_patience;
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (read_some(Clock::now() + std::chrono::milliseconds(100))) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2000;
      }
      (void)read_some(Clock::now() + std::chrono::milliseconds(50));
    }
    return -1000;
  }

 private:
  // Adds what the terminal shows next to screen; false when nothing came
  // by the deadline or the terminal is closed.
  bool read_some(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    pollfd ready{master_, POLLIN, 0};
    if (left.count() <= 0 ||
        ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) {
      return false;
    }
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

constexpr const char* k_file_prompt = "enter input file ==  ";
constexpr const char* k_true_or_false = "(f)alse = ";
constexpr const char* k_left = "\x1b[D";
constexpr const char* k_up = "\x1b[A";
constexpr const char* k_home = "\x1b[H";
constexpr const char* k_end = "\x1b[F";
constexpr const char* k_delete_word = "\x17";  // Ctrl-W
constexpr const char* k_redraw = "\x0c";       // Ctrl-L
constexpr const char* k_backspace = "\x7f";
constexpr const char* k_end_of_input = "\x04";  // Ctrl-D

const std::string k_end_of_file_report =
    "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n"
    "? READ(UNIT=*,...\n";

struct Step {
  std::string prompt;
  std::string keys;
};

struct Case {
  std::string name;
  bool is_mac;
  std::vector<Step> steps;
  // What the terminal shows, somewhere after the last prompt.
  std::string shown;
  int status;
  std::string errors;
  // The same answers as a stream gives them: the files must match that run.
  // Empty where the run fails.
  std::string answers;
  std::string term = "xterm";
  std::string locale = "";  // none set: the "C" locale
  std::string input_name = "site1.dat";
  int file_prompts_shown = 1;
};

int count(const std::string& text, const std::string& part) {
  int found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++found;
  }
  return found;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

std::vector<Case> all_cases() {
  return {
      {"TabCompletesTheFileName",
       true,
       {{k_file_prompt, "si\t\r"},
        {k_true_or_false, "f\r"},
        {k_true_or_false, "f\r"}},
       "output written to file  site1_tab",
       0,
       "",
       "site1.dat\nf\nf\n"},
      // A TAB that completed would make the answer "site1.datf".
      {"TabIsTypedLikeAnyCharacterAtOtherPrompts",
       false,
       {{k_file_prompt, "site1.dat\r"},
        {k_true_or_false, "\tf\r"},
        {k_true_or_false, "t\r"},
        {"stacked plot = ", "1\r"}},
       "output written to file  site1_col",
       0,
       "",
       "site1.dat\n\tf\nt\n1\n"},
      {"LeftArrowAndBackspaceEditTheMiddle",
       true,
       {{k_file_prompt, std::string("site1X.dat") + k_left + k_left + k_left +
                            k_left + k_backspace + "\r"},
        {k_true_or_false, "f\r"},
        {k_true_or_false, "f\r"}},
       "output written to file  site1_tab",
       0,
       "",
       "site1.dat\nf\nf\n"},
      {"HomeEndAndWordDeletion",
       true,
       {{k_file_prompt, std::string("old name") + k_delete_word +
                            k_delete_word + "dat" + k_home + "site1." + k_end +
                            "\r"},
        {k_true_or_false, "f\r"},
        {k_true_or_false, "f\r"}},
       "output written to file  site1_tab",
       0,
       "",
       "site1.dat\nf\nf\n"},
      {"ARedrawKeepsThePrompt",
       false,
       {{k_file_prompt, std::string("site1") + k_redraw + ".dat\r"},
        {k_true_or_false, "f\r"},
        {k_true_or_false, "f\r"}},
       "output written to file  site1_col",
       0,
       "",
       "site1.dat\nf\nf\n",
       "xterm",
       "",
       "site1.dat",
       2},
      {"UpRecallsAnEarlierAnswer",
       true,
       {{k_file_prompt, "site1.dat\r"},
        {k_true_or_false, "f\r"},
        {k_true_or_false, std::string(k_up) + "\r"}},
       "output written to file  site1_tab",
       0,
       "",
       "site1.dat\nf\nf\n"},
      // The wait for RETURN after the report returns at once.
      {"CtrlDAtTheFilePromptEndsTheInput",
       true,
       {{k_file_prompt, k_end_of_input}},
       "Press RETURN to quit the program.",
       255,
       k_end_of_file_report,
       ""},
      {"CtrlDAtALaterPromptEndsTheInput",
       false,
       {{k_file_prompt, "site1.dat\r"},
        {k_true_or_false, "t\r"},
        {"enter first year =", k_end_of_input}},
       "",
       255,
       k_end_of_file_report,
       ""},
      // The editor's word on the terminal type stays off the error stream.
      {"AnUnknownTerminalTypeIsNotReported",
       true,
       {{k_file_prompt, k_end_of_input}},
       "Press RETURN to quit the program.",
       255,
       k_end_of_file_report,
       "",
       "no-such-terminal"},
      // Characters past ASCII reach the answer as typed.
      {"ANameInUtf8",
       true,
       {{k_file_prompt, "s\xc3\xafte1.dat\r"},
        {k_true_or_false, "f\r"},
        {k_true_or_false, "f\r"}},
       "output written to file  s\xc3\xafte1_tab",
       0,
       "",
       "s\xc3\xafte1.dat\nf\nf\n",
       "xterm",
       "C.UTF-8",
       "s\xc3\xafte1.dat"},
  };
}

class Terminal : public ::testing::TestWithParam<Case> {};

TEST_P(Terminal, TypedAnswers) {
  const Case& c = GetParam();
  if (!c.locale.empty() &&
      std::setlocale(LC_CTYPE, c.locale.c_str()) == nullptr) {
    GTEST_SKIP() << "no locale " << c.locale;
  }
  std::setlocale(LC_CTYPE, "C");
  const test_support::ScratchFolder scratch("terminal_" + c.name);
  const fs::path& folder = scratch.path();
  put_site1(folder, c.input_name);
  int status;
  std::string screen;
  {
    TerminalRun run(c.is_mac ? REFORMAT_MAC_PROGRAM : REFORMAT_PROGRAM, folder,
                    c.term, c.locale);
    ASSERT_TRUE(run.started());
    for (const Step& step : c.steps) {
      ASSERT_TRUE(run.wait_for_prompt(step.prompt))
          << "no prompt \"" << step.prompt << "\"; the screen shows:\n"
          << run.screen();
      run.type(step.keys);
    }
    status = run.wait_for_exit();
    screen = run.screen();
  }
  EXPECT_EQ(c.status, status) << screen;
  EXPECT_NE(std::string::npos, screen.find(c.shown)) << screen;
  // The editor shows the prompt that the program no longer writes itself,
  // once, and again on a redraw.
  EXPECT_EQ(c.file_prompts_shown, count(screen, k_file_prompt)) << screen;
  EXPECT_EQ(c.errors, slurp(errors_file(folder)));
  fs::remove(errors_file(folder));
  if (!c.answers.empty()) {
    const test_support::ScratchFolder piped_scratch("terminal_" + c.name +
                                                    "_piped");
    const fs::path& piped = piped_scratch.path();
    put_site1(piped, c.input_name);
    std::istringstream answers(c.answers);
    std::ostringstream console;
    std::ostringstream errors;
    const fs::path home = fs::current_path();
    fs::current_path(piped);
    EXPECT_EQ(0, run(c.is_mac ? mac_flavor() : colreformat_flavor(), answers,
                     console, errors));
    fs::current_path(home);
    EXPECT_EQ(files_in(piped), files_in(folder));
  }
}

INSTANTIATE_TEST_SUITE_P(Typed, Terminal, ::testing::ValuesIn(all_cases()),
                         case_name);

}  // namespace
}  // namespace reformat
