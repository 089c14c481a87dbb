// The floor of a whole run: the least work any reformatting run must do.
// It reads the input file twice, fills with the missing value as many cells
// as the file has values (CELLS), and writes as many bytes as the column
// file has. With --read-twice it only reads each file given twice. With
// --read-twice-and-write it also writes, for each INPUT, BYTES bytes to
// OUTPUT: the floor of a run over files that counts the column files'
// writes as well. With --run-over-files it reads each INPUT twice and
// writes each of its outputs' bytes (OUTPUT BYTES pairs, up to the next
// "--"), all in one process: the floor of a run over files with every file
// it writes, column files and CSVs alike.
//
//   floor INPUT OUTPUT BYTES CELLS
//   floor --read-twice INPUT...
//   floor --read-twice-and-write INPUT OUTPUT BYTES [INPUT OUTPUT BYTES]...
//   floor --run-over-files INPUT OUTPUT BYTES [OUTPUT BYTES]... [-- INPUT ...]
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t k_block = 64 * 1024;
constexpr std::size_t k_large_page = std::size_t{1} << 21;

// A table of `count` cells allocated as cheaply as the program may: on
// large pages where the system offers them, so that the fill costs a
// handful of page faults.
float* filled_table(std::size_t count) {
  const std::size_t bytes =
      (count * sizeof(float) + k_large_page - 1) / k_large_page * k_large_page;
  auto* cells = static_cast<float*>(std::aligned_alloc(k_large_page, bytes));
  if (cells == nullptr) {
    std::exit(2);
  }
  ::madvise(cells, bytes, MADV_HUGEPAGE);
  std::uninitialized_fill_n(cells, count, -999.9f);
  return cells;
}

long read_whole_file(const char* name) {
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) {
    std::perror(name);
    std::exit(2);
  }
  std::vector<char> block(k_block);
  long lines = 0;
  for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
    for (ssize_t i = 0; i < got; ++i) {
      lines += block[static_cast<std::size_t>(i)] == '\n';
    }
  }
  ::close(fd);
  return lines;
}

// BYTES blanks to OUTPUT, replacing what it held.
bool write_bytes(const char* name, long long bytes) {
  const int out = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    std::perror(name);
    return false;
  }
  std::vector<char> block(k_block, ' ');
  for (long long left = bytes; left > 0;) {
    const std::size_t size = left < static_cast<long long>(k_block)
                                 ? static_cast<std::size_t>(left)
                                 : k_block;
    if (::write(out, block.data(), size) != static_cast<ssize_t>(size)) {
      std::perror(name);
      ::close(out);
      return false;
    }
    left -= static_cast<long long>(size);
  }
  return ::close(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--read-twice") {
    long lines = 0;
    for (int i = 2; i < argc; ++i) {
      lines += read_whole_file(argv[i]) + read_whole_file(argv[i]);
    }
    return lines < 0;
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--read-twice-and-write") {
    if ((argc - 2) % 3 != 0) {
      std::fprintf(
          stderr,
          "usage: floor --read-twice-and-write INPUT OUTPUT BYTES...\n");
      return 2;
    }
    long lines = 0;
    for (int i = 2; i < argc; i += 3) {
      lines += read_whole_file(argv[i]) + read_whole_file(argv[i]);
      if (!write_bytes(argv[i + 1], std::atoll(argv[i + 2]))) {
        return 2;
      }
    }
    return lines < 0;
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--run-over-files") {
    long lines = 0;
    for (int i = 2; i < argc;) {
      lines += read_whole_file(argv[i]) + read_whole_file(argv[i]);
      for (++i; i + 1 < argc && std::string_view(argv[i]) != "--"; i += 2) {
        if (!write_bytes(argv[i], std::atoll(argv[i + 1]))) {
          return 2;
        }
      }
      i += i < argc && std::string_view(argv[i]) == "--";
    }
    return lines < 0;
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: floor INPUT OUTPUT BYTES CELLS\n");
    return 2;
  }
  const auto cells =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::atoll(argv[4])));
  const float* values = filled_table(cells);
  const long lines = read_whole_file(argv[1]) + read_whole_file(argv[1]);
  if (!write_bytes(argv[2], std::atoll(argv[3]))) {
    return 2;
  }
  // Keep the table and the count alive so that no work is optimised away.
  return values[static_cast<std::size_t>(lines) % cells] > 0.0f;
}
