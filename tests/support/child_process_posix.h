// run_child_in_steps on Linux: fork, exec, and one poll loop over the three pipes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "support/child_result.h"

namespace tarvelo::testing {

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
  // The engine may be the Windows build under Wine (see engine_path.h).
  result.out = without_windows_line_ends(result.out);
  result.err = without_windows_line_ends(result.err);
  return result;
}

}  // namespace tarvelo::testing
