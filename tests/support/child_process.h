// Runs a program as a child process with the given standard input and collects its
// standard output, standard error and exit status. For tests that drive the real binaries.
#pragma once

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_result.h"
#include "support/engine_path.h"

// Starts `path` with `args`, writes the `steps` to its standard input one after another and
// then closes it, and waits for the child to end (killing it after `timeout_ms`). With a
// `marker`, step i + 1 is written only once the output holds the marker i + 1 times, and the
// input is closed once it holds it as many times as there are steps: the engine reads its
// input while it thinks (a "go" arriving then is dropped), and the end of input ends it.
//   ChildResult run_child_in_steps(path, args, steps, marker, timeout_ms = 60000);
#ifdef _WIN32
#include "support/child_process_windows.h"
#else
#include "support/child_process_posix.h"
#endif

namespace tarvelo::testing {

// Starts `path` with `args`, writes `input` to its standard input and then closes it, and
// waits for the child to end (killing it after `timeout_ms`).
inline ChildResult run_child(const std::string& path, const std::vector<std::string>& args,
                             const std::string& input, int timeout_ms = 60000) {
  return run_child_in_steps(path, args, {input}, "", timeout_ms);
}

// The engine with `input` on its standard input.
inline ChildResult run_engine(const std::string& input) {
  return run_child(engine_path(), {}, input);
}
// The engine fed step by step: each step after the engine printed `marker` (for example
// "bestmove") once more, and the input held open until it printed it after the last step.
inline ChildResult run_engine_in_steps(const std::vector<std::string>& steps, const std::string& marker) {
  return run_child_in_steps(engine_path(), {}, steps, marker);
}
// The engine once for each input, a few at a time; the results in the order of the inputs.
inline std::vector<ChildResult> run_engines(const std::vector<std::string>& inputs) {
  std::vector<ChildResult> results(inputs.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> runners;
  for (int i = 0; i < 4; ++i)
    runners.emplace_back([&] {
      for (size_t k; (k = next++) < inputs.size();) results[k] = run_engine(inputs[k]);
    });
  for (std::thread& t : runners) t.join();
  return results;
}
inline ChildResult run_tool(const std::vector<std::string>& args) {
  return run_child(TARVELO_TOOL_PATH, args, "");
}

// The text split into lines, without their newlines.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The engine's output after its four banner lines.
inline std::string after_banner(const std::string& out) {
  size_t at = 0;
  for (int i = 0; i < 4 && at != std::string::npos; ++i) {
    at = out.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? std::string() : out.substr(at);
}

}  // namespace tarvelo::testing
