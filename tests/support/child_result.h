// What a child process left behind, and a count used to pace its input.
#pragma once

#include <cstddef>
#include <string>

namespace tarvelo::testing {

struct ChildResult {
  int exit_status = -1;  // -1 when the child was killed (signal or time-out)
  std::string out;
  std::string err;
};

// The number of times `text` occurs in `out`.
inline size_t count_occurrences(const std::string& out, const std::string& text) {
  size_t n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++n;
  return n;
}

// The text with every "\r\n" turned into "\n": a Windows build writes its lines in the
// Windows convention, and the tests compare lines.
inline std::string without_windows_line_ends(const std::string& text) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lines += text[i];
  return lines;
}

// A line without the "\r" that a Windows build puts before its newline.
inline std::string without_windows_line_end(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace tarvelo::testing
