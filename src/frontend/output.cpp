/*
 * Formats printf-style text to standard output, for replies and errors alike; the two error
 * functions differ only in their heading and share one helper that ends the process.
 */
#include "frontend/output.h"

#include <cstdarg>
#include <cstdio>

#include "platform/process.h"

namespace tarvelo {

void print_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  // Stdout is usually fully buffered on a pipe, so an unflushed reply could leave the GUI waiting.
  std::fflush(stdout);
}

namespace {
[[noreturn]] void fail(const char* first_line, const char* format, va_list args) {
  std::fputs(first_line, stdout);
  std::vfprintf(stdout, format, args);
  exit_process(1);
}
}  // namespace

void fatal_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fail("*** ERRORE ***\n", format, args);
}

void fen_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fail("*** FEN ERR ***\n", format, args);
}

}  // namespace tarvelo
