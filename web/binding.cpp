// The page's way into the programs: files held in memory, a command line
// read as either program reads its own, and what the run or the check wrote
// on its streams, kept for the page to take. A run over files also keeps its
// console (the echoes of the input's text lines), which the programs
// discard.
//
// The page calls clear, put for each input, then for each command line
// argument for each of its words and main; after a main, stream and file
// give what it wrote. Names are UTF-8 and bytes are bytes.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "io/file.h"
#include "io/memory_files.h"
#include "reformat/command_line.h"
#include "reformat/flavor.h"
#include "reformat/run.h"

namespace {

struct Session {
  io::file::MemoryFiles files;
  std::vector<std::string> arguments;
  // The standard output, the error stream and the console.
  std::string streams[3];
  std::string names;
};

Session& session() {
  static Session the_session;
  return the_session;
}

int main_of(const reformat::Flavor& flavor,
            const std::vector<std::string>& arguments, std::ostream& out,
            std::ostream& err, std::ostream& console) {
  std::vector<const char*> words;
  for (const std::string& argument : arguments) {
    words.push_back(argument.c_str());
  }
  const reformat::CommandLine line = reformat::read_command_line(words);
  if (line.request == reformat::Request::files) {
    return reformat::run_files(flavor, line.options, line.files, out, err,
                               &console);
  }
  // The check, a wrong option, help and version, as the program answers
  // them. The dialogue, which has no answers here, ends at its first
  // question.
  words.insert(words.begin(), flavor.program_name.data());
  std::istringstream no_answers;
  return reformat::program_main(static_cast<int>(words.size()), words.data(),
                                flavor, no_answers, out, err);
}

}  // namespace

extern "C" {

// No files, no arguments and nothing kept from before.
EMSCRIPTEN_KEEPALIVE void web_clear() {
  Session& s = session();
  s.files.clear();
  s.arguments.clear();
  for (std::string& stream : s.streams) {
    stream.clear();
  }
}

EMSCRIPTEN_KEEPALIVE void web_put(const char* name, const char* bytes,
                                  std::size_t size) {
  session().files.put(name, std::string(bytes, size));
}

EMSCRIPTEN_KEEPALIVE void web_argument(const char* word) {
  session().arguments.push_back(word);
}

// Runs colreformat-mac's command line (mac not 0) or colreformat's, of the
// arguments given since the last main, over the files put; returns its exit
// status. The arguments are then forgotten; the files stay.
EMSCRIPTEN_KEEPALIVE int web_main(int mac) {
  Session& s = session();
  const reformat::Flavor flavor =
      mac != 0 ? reformat::mac_flavor() : reformat::colreformat_flavor();
  std::ostringstream out;
  std::ostringstream err;
  std::ostringstream console;
  int status = 0;
  {
    io::file::FilesInUse in_use(s.files);
    status = main_of(flavor, s.arguments, out, err, console);
  }
  s.streams[0] = out.str();
  s.streams[1] = err.str();
  s.streams[2] = console.str();
  s.arguments.clear();
  return status;
}

// 0: standard output, 1: error stream, 2: console. The bytes stay until
// the next clear or main.
EMSCRIPTEN_KEEPALIVE const char* web_stream(int which, std::size_t* size) {
  const std::string& stream = session().streams[which];
  *size = stream.size();
  return stream.data();
}

// The names of the files held, each ended by LF.
EMSCRIPTEN_KEEPALIVE const char* web_names() {
  Session& s = session();
  s.names.clear();
  for (const std::string& name : s.files.names()) {
    s.names += name + "\n";
  }
  return s.names.c_str();
}

// A file's bytes, or nullptr when there is none of that name.
EMSCRIPTEN_KEEPALIVE const char* web_file(const char* name, std::size_t* size) {
  const std::string* bytes = session().files.bytes(name);
  if (bytes == nullptr) {
    *size = 0;
    return nullptr;
  }
  *size = bytes->size();
  return bytes->data();
}

}  // extern "C"
