/*
 * Keeps the connected units in a map by number, and sends each OPEN, CLOSE, REWIND, BACKSPACE,
 * READ and WRITE to the Unit behind the number. The console has its own record calls. Opening
 * turns the STATUS and ACTION words into a file request, opens the file and wraps the descriptor
 * in a Unit. With whole_files set, an output goes to a temporary that put_files_in_place renames
 * over its target. Temporaries still listed when the Runtime is destroyed are removed. A one-entry
 * cache of the last unit found is cleared by every call that adds or erases a unit.
 */
#include "io/runtime.h"

#include <cerrno>
#include <utility>

#include "io/file.h"
#include "io/stop.h"
#include "io/unit.h"

namespace io {
namespace {

// Status and action words compare without case, trailing blanks removed.
std::string keyword(std::string_view text) {
  // Only trailing blanks go; an empty or all-blank word becomes empty, and "old  " gives "OLD".
  const auto last = text.find_last_not_of(' ');
  text = last == std::string_view::npos ? std::string_view{}
                                        : text.substr(0, last + 1);
  std::string word(text);
  for (char& c : word) {
    // Only ASCII letters change case.
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return word;
}

}  // namespace

Runtime::Runtime(const Settings& settings, std::istream& console_in,
                 std::ostream& console_out, std::ostream& error_stream,
                 ConsoleEditor* editor)
    : settings_(settings),
      console_in_(console_in),
      console_out_(console_out),
      error_stream_(error_stream),
      editor_(editor) {}

// Files not put in place were not finished: they go.
Runtime::~Runtime() {
  (void)close_all_units();
  // Units are closed first, so no descriptor still refers to a temporary when it is removed.
  remove_temporary_files();
}

Unit* Runtime::find(int unit) {
  // Reads and writes come in long runs on one unit.
  if (found_ != nullptr && found_number_ == unit) {
    return found_;
  }
  const auto it = units_.find(unit);
  if (it == units_.end()) {
    return nullptr;
  }
  found_number_ = unit;
  found_ = it->second.get();
  return found_;
}

bool Runtime::is_connected(int unit) const { return units_.count(unit) != 0; }

Outcome Runtime::open_unit(int unit, std::string_view name,
                           std::string_view status, std::string_view action) {
  const std::string name_of_file(file::name_without_blanks(name));
  if (name_of_file.empty()) {
    return Outcome::failure(k_bad_file_specification, "OPEN", unit);
  }
  // Reopening a connected unit closes it first. close_unit erases the unit even when its close
  // fails, and that failure ends the OPEN.
  if (find(unit) != nullptr) {
    if (Outcome closed = close_unit(unit); !closed) {
      return closed;
    }
  }
  file::OpenRequest request;
  if (Outcome read =
          read_open_keywords(unit, name_of_file, status, action, request);
      !read) {
    return read;
  }
  // The mode used when a file is created.
  request.mode = settings_.permissions_from_umask ? 0664 : 0666;
  // Only writable opens are written whole; read-only opens use the file directly.
  if (settings_.whole_files && !request.read_only) {
    return open_whole_file(unit, name_of_file, request);
  }
  file::Kind kind = file::Kind::other;
  int fd = -1;
  if (Outcome opened = open_file(unit, name_of_file, request, fd, kind);
      !opened) {
    return opened;
  }
  return connect(unit, name_of_file, fd, request.read_only,
                 kind == file::Kind::regular);
}

// STATUS and ACTION: what the open asks of the file. "NEW" refuses a file
// that is there already.
Outcome Runtime::read_open_keywords(int unit, const std::string& name,
                                    std::string_view status,
                                    std::string_view action,
                                    file::OpenRequest& request) {
  std::string status_word = keyword(status);
  // A missing STATUS means UNKNOWN.
  if (status_word.empty()) {
    status_word = "UNKNOWN";
  }
  const std::string action_word = keyword(action);
  if ((status_word != "OLD" && status_word != "NEW" &&
       status_word != "UNKNOWN") ||
      (!action_word.empty() && action_word != "READ")) {
    return Outcome::failure("Illegal OPEN specifier", "OPEN", unit);
  }
  const bool exists = file::name_exists(name);
  if (status_word == "NEW" && exists) {
    return Outcome::failure(k_new_file_exists, "OPEN", unit);
  }
  request.read_only = action_word == "READ";
  // OLD never creates, so a missing OLD file fails the open with ENOENT. An existing file under
  // UNKNOWN is opened as it is.
  request.create = status_word != "OLD" && !exists;
  return Outcome::completed();
}

// Opens the file and finds its kind: a folder is refused, and a file made
// here takes the permissions the flavour gives it. Whatever fails after the
// open closes the file again.
Outcome Runtime::open_file(int unit, const std::string& name,
                           const file::OpenRequest& request, int& fd,
                           file::Kind& kind) {
  fd = file::open(name, request);
  if (fd < 0) {
    const int error = errno;
    return Outcome::system_failure(
        error, "OPEN", unit, error == ENOENT && file::folder_missing(name));
  }
  // Each failure after the open closes the descriptor and sets fd to -1, so the caller is never
  // left holding one.
  const auto refuse = [&](int error) {
    file::close(fd);
    fd = -1;
    return Outcome::system_failure(error, "OPEN", unit);
  };
  if (!file::kind_of(fd, kind)) {
    return refuse(errno);
  }
  if (kind == file::Kind::folder) {
    return refuse(EISDIR);
  }
  // Only a file made by this open gets the umask bits, and only when the flavour takes them and
  // they are known.
  if (request.create && settings_.permissions_from_umask &&
      settings_.umask_bits &&
      file::set_permissions(fd, *settings_.umask_bits) != 0) {
    return refuse(errno);
  }
  return Outcome::completed();
}

// The open file becomes the unit.
Outcome Runtime::connect(int unit, const std::string& name, int fd,
                         bool read_only, bool regular) {
  found_ = nullptr;
  Outcome connected = guard_allocation("OPEN", unit, [&] {
    // If building the Unit throws bad_alloc, no Unit holds the descriptor, so it is closed below.
    units_[unit] = std::make_unique<Unit>(unit, name, fd, read_only, regular);
    return Outcome::completed();
  });
  if (!connected) {
    file::close(fd);
  }
  return connected;
}

// A file to be written whole. The file it replaces is opened first as an
// output is opened otherwise, so that it fails as it would (a folder, a file
// without write permission, a file that another program holds); a device or
// a pipe is written where it is, as there is nothing to put in place.
Outcome Runtime::open_whole_file(int unit, const std::string& name,
                                 const file::OpenRequest& request) {
  if (!request.create) {
    int fd = -1;
    file::Kind kind = file::Kind::other;
    if (Outcome opened = open_file(unit, name, request, fd, kind); !opened) {
      return opened;
    }
    if (kind != file::Kind::regular) {
      return connect(unit, name, fd, false, false);
    }
    // A regular file was opened only for the checks; the output goes to a temporary instead.
    file::close(fd);
  }
  if (Outcome room =
          guard_allocation("OPEN", unit,
                           [&] {
                             // With room reserved before the temporary exists, the push_back below
                             // cannot throw, so every temporary created is listed.
                             temporaries_.reserve(temporaries_.size() + 1);
                             return Outcome::completed();
                           });
      !room) {
    return room;
  }
  Written written{unit, {}};
  const int fd = file::open_temporary(name, request.mode, written.file);
  if (fd < 0) {
    const int error = errno;
    return Outcome::system_failure(
        error, "OPEN", unit, error == ENOENT && file::folder_missing(name));
  }
  temporaries_.push_back(written);
  // A temporary that replaces a file is left as open_temporary made it; only a new output takes
  // the umask bits.
  if (!written.file.replaces && settings_.permissions_from_umask &&
      settings_.umask_bits &&
      file::set_permissions(fd, *settings_.umask_bits) != 0) {
    const int error = errno;
    file::close(fd);
    return Outcome::system_failure(error, "OPEN", unit);
  }
  // The unit is named by the temporary, which it writes until put in place.
  return connect(unit, written.file.name, fd, false, true);
}

Outcome Runtime::put_files_in_place() {
  const StopDeferred deferred;
  // Temporaries go in the order they were opened. Each leaves the list only after its rename
  // succeeds, so a failure keeps it and the rest listed.
  while (!temporaries_.empty()) {
    const Written& written = temporaries_.front();
    if (file::put_in_place(written.file) != 0) {
      return Outcome::system_failure(errno, "CLOSE", written.unit);
    }
    temporaries_.erase(temporaries_.begin());
  }
  return Outcome::completed();
}

void Runtime::remove_temporary_files() {
  for (const Written& written : temporaries_) {
    (void)file::remove_temporary(written.file);
  }
  temporaries_.clear();
}

Outcome Runtime::close_unit(int unit) {
  const auto it = units_.find(unit);
  if (it == units_.end()) {
    // Closing an unconnected unit does nothing and completes.
    return Outcome::completed();
  }
  // The unit is erased whatever its close returns.
  Outcome closed = it->second->close();
  found_ = nullptr;
  units_.erase(it);
  return closed;
}

Outcome Runtime::close_all_units() {
  Outcome first;
  while (!units_.empty()) {
    Outcome closed = close_unit(units_.begin()->first);
    // The first failure is kept and returned, but every later unit is still closed.
    if (first && !closed) {
      first = std::move(closed);
    }
  }
  return first;
}

Outcome Runtime::rewind_unit(int unit) {
  Unit* connected = find(unit);
  // REWIND on an unconnected unit does nothing.
  return connected ? connected->rewind() : Outcome::completed();
}

Outcome Runtime::backspace_unit(int unit) {
  Unit* connected = find(unit);
  return connected ? connected->backspace() : Outcome::completed();
}

Outcome Runtime::read_record(int unit, std::string& record) {
  if (unit == k_console_unit) {
    return read_console_record(record);
  }
  Unit* connected = find(unit);
  if (connected == nullptr) {
    record.clear();
    return Outcome::failure(k_unit_not_connected, "READ", unit);
  }
  return connected->read_record(record, settings_.tab_size);
}

Outcome Runtime::read_record(int unit, std::span<char> line,
                             std::string& scratch) {
  // The console and an unconnected unit go through the string read, and the record it gets is
  // copied into line. An unconnected unit gets "Unit not connected" there.
  Unit* connected = unit == k_console_unit ? nullptr : find(unit);
  if (connected == nullptr) {
    Outcome outcome = read_record(unit, scratch);
    if (outcome) {
      fit_into(line, scratch.data(), scratch.size());
    }
    return outcome;
  }
  return connected->read_record(line, scratch, settings_.tab_size);
}

ReadFacts Runtime::read_facts(int unit) {
  Unit* connected = unit == k_console_unit ? nullptr : find(unit);
  // The console and unconnected units give default ReadFacts.
  return connected != nullptr ? connected->facts() : ReadFacts{};
}

Outcome Runtime::write_record(int unit, std::string_view record,
                              bool keep_open) {
  if (unit == k_console_unit) {
    return write_console_record(record, keep_open);
  }
  Unit* connected = find(unit);
  if (connected == nullptr) {
    return Outcome::failure(k_unit_not_connected, "WRITE", unit);
  }
  return connected->write_record(record, keep_open, settings_);
}

char* Runtime::record_room(int unit, std::size_t size, std::size_t kept) {
  Unit* connected = unit == k_console_unit ? nullptr : find(unit);
  // nullptr for the console and for an unconnected unit.
  return connected != nullptr ? connected->record_room(size, kept) : nullptr;
}

Outcome Runtime::end_record_in_room(int unit, std::size_t length,
                                    bool keep_open) {
  Unit* connected = unit == k_console_unit ? nullptr : find(unit);
  // The console has no room to end a record in, so it fails here with "Unit not connected".
  if (connected == nullptr) {
    return Outcome::failure(k_unit_not_connected, "WRITE", unit);
  }
  return connected->end_record_in_room(length, keep_open, settings_);
}

}  // namespace io
