// run_child_in_steps on Windows: CreateProcess with three pipes, a thread collecting each
// output pipe, and the input written step by step from the calling thread.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_result.h"

namespace tarvelo::testing {

namespace windows_child {

// One argument as the child's C runtime will split it back out of the command line.
inline std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string text = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  text.append(backslashes * 2, '\\');
  return text + "\"";
}

// A path from the build system may be a Unix one when the tests run under Wine, whose drive
// Z: is the Unix root.
inline std::string windows_path(const std::string& path) {
  return !path.empty() && path[0] == '/' ? "Z:" + path : path;
}

// Only one set of inheritable pipe ends exists at a time, so that a child started by
// another thread does not inherit (and hold open) this child's pipes.
inline std::mutex& start_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace windows_child

inline ChildResult run_child_in_steps(const std::string& path, const std::vector<std::string>& args,
                                      const std::vector<std::string>& steps, const std::string& marker,
                                      int timeout_ms = 60000) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  PROCESS_INFORMATION child{};
  {
    std::lock_guard<std::mutex> hold(windows_child::start_mutex());
    if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return result;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return result;
    if (!CreatePipe(&err_read, &err_write, &inherit, 0)) return result;
    for (HANDLE own : {in_write, out_read, err_read}) SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    const std::string program = windows_child::windows_path(path);
    std::string command = windows_child::quoted(program);
    for (const std::string& a : args) command += " " + windows_child::quoted(a);
    const bool started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child);
    for (HANDLE theirs : {in_read, out_write, err_write}) CloseHandle(theirs);
    if (!started) {
      for (HANDLE own : {in_write, out_read, err_read}) CloseHandle(own);
      return result;
    }
  }
  std::mutex mutex;  // guards the raw output and the count of ended readers
  std::condition_variable changed;
  std::string raw[2];
  int readers_ended = 0;
  auto collect = [&](HANDLE from, int which) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard<std::mutex> hold(mutex);
      raw[which].append(buffer, got);
      changed.notify_all();
    }
    std::lock_guard<std::mutex> hold(mutex);
    ++readers_ended;
    changed.notify_all();
  };
  std::thread out_reader(collect, out_read, 0);
  std::thread err_reader(collect, err_read, 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  for (size_t step = 0; step < steps.size() && !timed_out; ++step) {
    DWORD put = 0;
    // A failed write means the child has stopped reading; the rest of the input goes unsent.
    if (!steps[step].empty() &&
        !WriteFile(in_write, steps[step].data(), static_cast<DWORD>(steps[step].size()), &put, nullptr))
      break;
    if (marker.empty()) continue;
    std::unique_lock<std::mutex> hold(mutex);
    timed_out = !changed.wait_until(hold, deadline, [&] {
      return readers_ended == 2 || count_occurrences(raw[0], marker) >= step + 1;
    });
  }
  CloseHandle(in_write);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (timed_out || WaitForSingleObject(child.hProcess, static_cast<DWORD>(std::max<int64_t>(left.count(), 0))) !=
                       WAIT_OBJECT_0) {
    timed_out = true;
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  out_reader.join();
  err_reader.join();
  DWORD status = 0;
  if (!timed_out && GetExitCodeProcess(child.hProcess, &status)) result.exit_status = static_cast<int>(status);
  for (HANDLE h : {child.hProcess, child.hThread, out_read, err_read}) CloseHandle(h);
  result.out = without_windows_line_ends(raw[0]);
  result.err = without_windows_line_ends(raw[1]);
  return result;
}

}  // namespace tarvelo::testing
