// Line input from a file descriptor (standard input for the engine), buffered so that the
// poll of a running search can tell whether a whole line is already waiting.
#pragma once

#include <cstddef>

namespace tarvelo {

// Longest line handed to the caller; the rest of a longer line is read and thrown away, so
// that its tail can never be taken for a command.
constexpr size_t MAX_LINE_LENGTH = 65535;
constexpr size_t LINE_READER_BUFFER_SIZE = 1 << 17;
// The descriptor of standard input (the C runtime of Windows numbers it 0 as well).
constexpr int STANDARD_INPUT = 0;

struct LineReader {
  int fd;
  size_t start;  // first unread byte of `data`
  size_t end;    // one past the last byte read
  bool end_of_input;
  bool discarding;  // inside the tail of an overlong line
  char data[LINE_READER_BUFFER_SIZE];
};

void line_reader_init(LineReader* reader, int fd);

// Blocks until a line is read. Copies it without its line end ("\n" or "\r\n") into `line`,
// which needs MAX_LINE_LENGTH + 1 bytes, and returns true. Returns false at end of input
// once every line has been delivered (a last line without a newline is still a line).
bool line_reader_read(LineReader* reader, char* line);

// True when a read would not block: a whole line or the end of input is buffered, after
// taking in whatever the descriptor already holds (without waiting). The start of a line
// whose end has not arrived yet does not count.
bool line_reader_input_available(LineReader* reader);

// The engine's reader on standard input.
LineReader* stdin_reader();
// line_reader_input_available on standard input.
bool input_available();

}  // namespace tarvelo
