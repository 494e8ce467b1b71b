// Protocol output and the fatal input errors of the front end.
#pragma once

namespace tarvelo {

// Formats one protocol line to standard output and flushes at once.
[[gnu::format(printf, 1, 2)]] void print_line(const char* format, ...);
// Prints "*** ERRORE ***", then the formatted message, and exits with status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void fatal_error(const char* format, ...);
// Prints "*** FEN ERR ***", then the formatted message, and exits with status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void fen_error(const char* format, ...);

}  // namespace tarvelo
