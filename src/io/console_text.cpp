/*
 * Splits text into runs of whole lines by whether each line is valid UTF-8, turns the valid runs
 * into UTF-16 for the sink's write_text and passes the others to write_bytes as they stand.
 * ConsoleTextBuffer gathers stream output in held_ and hands it to write_console_text on sync, or
 * earlier by whole lines once more than k_longest_held bytes are held.
 */
#include "io/console_text.h"

namespace io {
namespace {

// Past this many held bytes, xsputn sends out everything up to the last line end without waiting
// for a flush; held text with no line end in it keeps growing.
constexpr std::size_t k_longest_held = 64 * 1024;

// The length of the UTF-8 sequence at the start of text, 0 when none is
// valid there.
std::size_t sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  unsigned low = 0x80;   // the bounds of the second byte, which rule out
  unsigned high = 0xbf;  // overlong forms, surrogates and beyond U+10FFFF
  // Leads 0xc0 and 0xc1 could only start overlong two-byte forms, and 0xf5 and above only values
  // past U+10FFFF, so they reach the else branch and give 0.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // Example: after 0xe0 the second byte must be at least 0xa0, since 0xe0 0x80 to 0x9f would
    // encode below U+0800; after 0xed it must be at most 0x9f, which keeps out U+D800 to U+DFFF.
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  // The length is checked before any byte past the first is read, so a sequence cut short at the
  // end of text gives 0 instead of reading past it.
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) {
      return 0;
    }
  }
  return length;
}

}  // namespace

bool is_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    if (length == 0) {
      return false;
    }
    text.remove_prefix(length);
  }
  return true;
}

std::u16string utf16_of(std::string_view utf8) {
  std::u16string text;
  // For valid input, UTF-16 never needs more units than UTF-8 has bytes, so this one reservation
  // covers the whole result.
  text.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t length = sequence_length(utf8);
    const auto byte = [&](std::size_t i) {
      return static_cast<char32_t>(static_cast<unsigned char>(utf8[i]));
    };
    // The lead byte's payload bits start the code point, and each continuation byte shifts it left
    // 6 and adds its low 6 bits: 0xc3 0xa9 gives 0x03, then (0x03 << 6) | 0x29 = 0xe9.
    char32_t code = length == 1   ? byte(0)
                    : length == 2 ? byte(0) & 0x1f
                    : length == 3 ? byte(0) & 0x0f
                                  : byte(0) & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
      code = (code << 6) | (byte(i) & 0x3f);
    }
    // Example: 0x1f600 less 0x10000 is 0xf600, giving the pair 0xd800 + 0x3d = 0xd83d and 0xdc00 +
    // 0x200 = 0xde00.
    if (code >= 0x10000) {
      code -= 0x10000;
      text += static_cast<char16_t>(0xd800 + (code >> 10));
      text += static_cast<char16_t>(0xdc00 + (code & 0x3ff));
    } else {
      text += static_cast<char16_t>(code);
    }
    utf8.remove_prefix(length == 0 ? 1 : length);
  }
  return text;
}

std::vector<ConsolePiece> console_pieces(std::string_view text) {
  std::vector<ConsolePiece> pieces;
  while (!text.empty()) {
    // Each line is cut just after its '\n', so the line end stays with the line it ends; with no
    // '\n' left, the rest of text is the last line.
    const std::size_t end = text.find('\n');
    const std::string_view line =
        text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    const bool valid = is_utf8(line);
    // The lines lie next to each other in text, so a line with the same validity as the last piece
    // just widens that piece's view; a bad line between two good ones makes three pieces. Every
    // piece views text's bytes and is usable only while text is.
    if (!pieces.empty() && pieces.back().is_utf8 == valid) {
      const std::string_view& last = pieces.back().bytes;
      pieces.back().bytes =
          std::string_view(last.data(), last.size() + line.size());
    } else {
      pieces.push_back({valid, line});
    }
    text.remove_prefix(line.size());
  }
  return pieces;
}

void write_console_text(ConsoleSink& sink, std::string_view text) {
  for (const ConsolePiece& piece : console_pieces(text)) {
    if (piece.is_utf8) {
      sink.write_text(utf16_of(piece.bytes));
    } else {
      sink.write_bytes(piece.bytes);
    }
  }
}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type c) {
  // No put area is ever set, so each single character written arrives here; eof is not stored, and
  // not_eof reports success either way.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    held_ += traits_type::to_char_type(c);
  }
  return traits_type::not_eof(c);
}

std::streamsize ConsoleTextBuffer::xsputn(const char* text,
                                          std::streamsize size) {
  held_.append(text, static_cast<std::size_t>(size));
  // Held text goes out by whole lines once it is long.
  if (held_.size() > k_longest_held) {
    // Cutting at the last '\n' keeps a line from being split between two conversions, so its
    // validity is judged on the whole line.
    const std::size_t end = held_.rfind('\n');
    if (end != std::string::npos) {
      write_console_text(sink_, std::string_view(held_).substr(0, end + 1));
      held_.erase(0, end + 1);
    }
  }
  return size;
}

int ConsoleTextBuffer::sync() {
  // Everything held goes out, a last line without its end included, and the buffer is emptied; 0
  // always reports success.
  write_console_text(sink_, held_);
  held_.clear();
  return 0;
}

}  // namespace io
