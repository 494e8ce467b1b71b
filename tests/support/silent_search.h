// Test helper (POSIX): runs the search driver in this process, as "go" does once its words
// are read, with a standard input that stays silent (the search polls it), and returns what
// the search printed.
//
//   handle_go(&root_position, "go depth 8");
//   std::string out = run_search_silently(&root_position);
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board/position.h"
#include "search/driver.h"

namespace tarvelo::testing {

inline std::string run_search_silently(Position* pos) {
  int silent[2];
  if (pipe(silent) != 0) {
    ADD_FAILURE() << "no pipe for the silent standard input";
    return "";
  }
  const int saved_stdin = dup(0);
  dup2(silent[0], 0);
  ::testing::internal::CaptureStdout();
  run_search(pos);
  std::string out = ::testing::internal::GetCapturedStdout();
  dup2(saved_stdin, 0);
  for (int fd : {saved_stdin, silent[0], silent[1]}) close(fd);
  return out;
}

}  // namespace tarvelo::testing
