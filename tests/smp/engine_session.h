// A conversation with the engine binary: lines are sent one at a time, with pauses, and the
// replies are awaited with a deadline, so that a hang shows as a failed wait instead of a
// stuck test. Whatever the engine writes to standard error (a sanitizer's report) is kept.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "support/child_result.h"
#include "support/engine_path.h"

namespace tarvelo::testing {

struct EngineSession {
  pid_t pid = -1;
  int to_engine = -1;
  int from_engine = -1;
  int errors_from_engine = -1;
  std::string pending;  // output read but not yet taken as lines
  std::string errors;   // standard error
  std::deque<std::string> recent;  // the last lines taken, for failure reports
  std::string sent_last;           // the last line sent
  bool ended = false;

  // With `processors` given the engine runs on those processors alone.
  explicit EngineSession(const std::vector<int>& processors = {}) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0)
      return;
    pid = fork();
    if (pid == 0) {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      dup2(err_pipe[1], 2);
      if (!processors.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int processor : processors) CPU_SET(processor, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
      }
      execl(engine_path(), engine_path(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    to_engine = in_pipe[1];
    from_engine = out_pipe[0];
    errors_from_engine = err_pipe[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~EngineSession() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    for (int fd : {to_engine, from_engine, errors_from_engine})
      if (fd >= 0) close(fd);
  }

  void send(const std::string& line) {
    sent_last = line;
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
      ssize_t put = write(to_engine, text.data() + done, text.size() - done);
      if (put <= 0) return;
      done += static_cast<size_t>(put);
    }
  }

  // Waits for a line starting with `prefix` (earlier lines are dropped); false when the
  // engine ends or nothing comes within `timeout_ms`.
  bool wait_for(const std::string& prefix, int timeout_ms, std::string* found = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = without_windows_line_end(pending.substr(0, end));
        pending.erase(0, end + 1);
        recent.push_back(line);
        if (recent.size() > 12) recent.pop_front();
        if (line.compare(0, prefix.size(), prefix) == 0) {
          if (found) *found = line;
          return true;
        }
      }
      if (ended) return false;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      read_some(static_cast<int>(left.count()));
    }
  }

  // Waits up to timeout_ms for output on either stream and takes what is there.
  void read_some(int timeout_ms) {
    pollfd fds[2] = {{from_engine, POLLIN, 0}, {errors_from_engine, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return;
    char buffer[65536];
    if (fds[1].revents != 0) {
      ssize_t got = read(errors_from_engine, buffer, sizeof buffer);
      if (got > 0) {
        errors.append(buffer, static_cast<size_t>(got));
      } else {
        close(errors_from_engine);
        errors_from_engine = -1;
      }
    }
    if (fds[0].revents != 0) {
      ssize_t got = read(from_engine, buffer, sizeof buffer);
      if (got <= 0)
        ended = true;
      else
        pending.append(buffer, static_cast<size_t>(got));
    }
  }

  // What a failed wait needs to be understood: whether the engine is still running or how it
  // ended, the last line sent, the last lines received and standard error.
  std::string report() {
    std::string text = "\nlast line sent: " + sent_last + "\n";
    if (pid > 0) {
      // Once its output has ended the process is on its way out; give it time to be reaped
      // (an engine with many threads takes a while to die).
      int status = 0;
      pid_t done = 0;
      for (int i = 0; i < 500 && ended && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i)
        usleep(10000);
      if (done == pid) {
        pid = -1;
        if (WIFSIGNALED(status))
          text += std::string("engine killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + (WCOREDUMP(status) ? ", core dumped)" : ")");
        else
          text += "engine exited with status " + std::to_string(WEXITSTATUS(status));
      } else {
        text += ended ? "engine closed its output but has not ended" : "engine still running";
      }
    }
    text += "\nlast lines received:\n";
    for (const std::string& line : recent) text += "  " + line + "\n";
    while (errors_from_engine >= 0 && errors.size() < 100000) {
      pollfd fd{errors_from_engine, POLLIN, 0};
      if (poll(&fd, 1, 0) <= 0) break;
      read_some(0);
    }
    return text + "standard error:\n" + errors + machine();
  }

  // The machine the failure happened on, for failures seen only elsewhere.
  static std::string machine() {
    std::string text = "\nmachine: " + std::to_string(std::thread::hardware_concurrency()) + " processors";
    if (FILE* cpu = std::fopen("/proc/cpuinfo", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, cpu))
        if (std::strncmp(line, "model name", 10) == 0) {
          text += ", " + std::string(line);
          break;
        }
      std::fclose(cpu);
    }
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
      text += "stack limit " + std::to_string(stack.rlim_cur >> 10) + " KB\n";
    return text;
  }

  // Sends "quit" and returns the exit status, or -1 if the engine does not end in time.
  // All of standard error is in `errors` afterwards.
  int quit(int timeout_ms = 10000) {
    send("quit");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        for (int i = 0; i < 100 && (!ended || errors_from_engine >= 0); ++i) read_some(100);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      read_some(2);
    }
    return -1;
  }
};

}  // namespace tarvelo::testing
