// Runs a program as a child process with the given standard input and collects its
// standard output, standard error and exit status. For tests that drive the real binaries.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// Starts `path` with `args`, writes the `steps` to its standard input one after another and
// then closes it, and waits for the child to end (killing it after `timeout_ms`). With a
// `marker`, step i + 1 is written only once the output holds the marker i + 1 times, and the
// input is closed once it holds it as many times as there are steps: the engine reads its
// input while it thinks (a "go" arriving then is dropped), and the end of input ends it.
inline ChildResult run_child_in_steps(const std::string& path, const std::vector<std::string>& args,
                                      const std::vector<std::string>& steps, const std::string& marker,
                                      int timeout_ms = 60000) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  ChildResult result;
  // Close-on-exec, so that children started at the same time by other threads do not hold
  // this child's pipes open.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0)
    return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);  // the child may end before it has read all of its input
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  int to_child = in_pipe[1];
  size_t step = 0, written = 0;
  // Once a step is written, the next one (or, after the last, the end of input) waits until
  // the output holds the marker once more.
  auto advance_input = [&] {
    while (to_child >= 0 && step < steps.size() && written == steps[step].size()) {
      if (!marker.empty() && count_occurrences(result.out, marker) < step + 1) return;
      ++step;
      written = 0;
    }
    if (to_child >= 0 && step == steps.size()) {
      close(to_child);
      to_child = -1;
    }
  };
  advance_input();
  int from_child[2] = {out_pipe[0], err_pipe[0]};
  std::string* sink[2] = {&result.out, &result.err};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  while (from_child[0] >= 0 || from_child[1] >= 0) {
    pollfd fds[3];
    int n = 0;
    for (int fd : {from_child[0], from_child[1]}) fds[n++] = {fd, POLLIN, 0};
    bool writing = to_child >= 0 && step < steps.size() && written < steps[step].size();
    fds[n++] = {writing ? to_child : -1, POLLOUT, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    if (poll(fds, n, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sink[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(from_child[i]);
        from_child[i] = -1;
      }
    }
    if (writing && fds[2].revents != 0) {
      const std::string& input = steps[step];
      ssize_t put = write(to_child, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 && errno != EAGAIN && errno != EINTR) {
        close(to_child);
        to_child = -1;
      }
    }
    advance_input();
  }
  if (timed_out) kill(pid, SIGKILL);
  for (int fd : {from_child[0], from_child[1], to_child})
    if (fd >= 0) close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!timed_out && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

// Starts `path` with `args`, writes `input` to its standard input and then closes it, and
// waits for the child to end (killing it after `timeout_ms`).
inline ChildResult run_child(const std::string& path, const std::vector<std::string>& args,
                             const std::string& input, int timeout_ms = 60000) {
  return run_child_in_steps(path, args, {input}, "", timeout_ms);
}

// The engine with `input` on its standard input.
inline ChildResult run_engine(const std::string& input) {
  return run_child(TARVELO_ENGINE_PATH, {}, input);
}
// The engine fed step by step: each step after the engine printed `marker` (for example
// "bestmove") once more, and the input held open until it printed it after the last step.
inline ChildResult run_engine_in_steps(const std::vector<std::string>& steps, const std::string& marker) {
  return run_child_in_steps(TARVELO_ENGINE_PATH, {}, steps, marker);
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
