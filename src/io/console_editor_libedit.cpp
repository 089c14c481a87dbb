// Line editing through libedit's readline interface. The build names the
// header to include: <editline/readline.h> on Debian, <readline/readline.h>
// where the system's readline is libedit itself.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "io/console_editor.h"
#include REFORMAT_EDITLINE_HEADER

namespace io {
namespace {

// libedit reads and shows the typed characters by the user's locale (in the
// "C" locale it drops every byte past ASCII); the rest of the program keeps
// the locale it started with.
class UserCharacters {
 public:
  UserCharacters() {
    if (const char* now = std::setlocale(LC_CTYPE, nullptr)) {
      saved_ = now;
    }
    std::setlocale(LC_CTYPE, "");
  }
  ~UserCharacters() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  UserCharacters(const UserCharacters&) = delete;
  UserCharacters& operator=(const UserCharacters&) = delete;

 private:
  std::string saved_ = "C";
};

class LibeditEditor : public ConsoleEditor {
 public:
  LibeditEditor() {
    rl_readline_name = "colreformat";
    initialize_quietly();
    using_history();
    // A completed name is the whole answer: nothing is added after it.
    rl_completion_append_character = '\0';
  }

  bool read_line(std::string_view prompt, ConsoleAnswer answer,
                 std::string& line) override {
    // With completion inhibited, TAB puts itself into the line.
    rl_inhibit_completion = answer == ConsoleAnswer::file_name ? 0 : 1;
    const std::string prompt_text(prompt);
    const UserCharacters characters;
    char* typed = readline(prompt_text.c_str());
    if (typed == nullptr) {
      return false;
    }
    line.assign(typed);
    std::free(typed);
    if (!line.empty()) {
      add_history(line.c_str());
    }
    return true;
  }

 private:
  // libedit names an unknown terminal type on the error stream, which carries
  // only the failure report and the stop message; it then edits as on a
  // plain terminal all the same.
  static void initialize_quietly() {
    const UserCharacters characters;
    const int error_stream = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool silenced = error_stream >= 0 && nowhere >= 0 &&
                          ::dup2(nowhere, STDERR_FILENO) >= 0;
    rl_initialize();
    if (silenced) {
      ::dup2(error_stream, STDERR_FILENO);
    }
    for (int fd : {error_stream, nowhere}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
};

}  // namespace

std::unique_ptr<ConsoleEditor> terminal_console_editor() {
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    return nullptr;
  }
  return std::make_unique<LibeditEditor>();
}

}  // namespace io
