// Shared parts of the fuzz targets: an engine set up once per process and reset before each
// input, standard output captured in memory, orderly exits caught, and the checks that turn
// a wrong outcome into a crash that libFuzzer reports with its input.
//
//   fuzz::start_engine();                      // once, from LLVMFuzzerInitialize
//   fuzz::reset_engine();                      // before each input
//   fuzz::Outcome o = fuzz::run_guarded([&] { execute_command(&root_position, line); });
//   if (o.exited) fuzz::check_exit_message(o, fuzz::POSITION_MESSAGES);
//   else fuzz::check_position(&root_position, "after position");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/position.h"

namespace tarvelo::fuzz {

// How the guarded call ended: it returned, or the engine asked to end the process.
struct Outcome {
  bool exited = false;
  int status = 0;
  std::string output;  // everything written to standard output during the call
};

// Thrown by the exit handler through the engine's frames back to run_guarded.
struct ProcessExit {
  int status;
};

void start_engine();
void reset_engine();

// Runs `body` with standard output captured; an exit_process inside it ends the call.
template <class Body>
Outcome run_guarded(Body body);

// Kinds of status-1 messages an input path may produce (a bit set).
enum MessageKind : unsigned {
  FEN_MESSAGE = 1,       // "*** FEN ERR ***" and a "FEN ..." line
  POSITION_MESSAGE = 2,  // "*** ERRORE ***" and "errore posizionale: <known text>"
  MOVE_MESSAGE = 4,      // "*** ERRORE ***" and "moves? <word>"
  GO_MESSAGE = 8,        // "*** ERRORE ***" and "go string: <word>"
};
constexpr unsigned SETUP_MESSAGES = FEN_MESSAGE | POSITION_MESSAGE | MOVE_MESSAGE;
constexpr unsigned ANY_MESSAGE = SETUP_MESSAGES | GO_MESSAGE;

// An exit must have status 1 and end the output with one of the allowed messages.
void check_exit_message(const Outcome& outcome, unsigned allowed);
// The same, and the message line must be exactly `expected_line` (without its newline).
void check_exit_line(const Outcome& outcome, const std::string& expected_line);
// The position's redundant fields must agree with its board.
void check_position(const Position* pos, const char* where);
// Reports a failed check with the captured output and aborts (libFuzzer saves the input).
[[noreturn]] void fail(const char* what, const std::string& detail);

// Output capture, used by run_guarded.
void begin_capture();
std::string end_capture();

template <class Body>
Outcome run_guarded(Body body) {
  Outcome outcome;
  begin_capture();
  try {
    body();
  } catch (const ProcessExit& e) {
    outcome.exited = true;
    outcome.status = e.status;
  }
  outcome.output = end_capture();
  return outcome;
}

// Makes `text` the whole of the engine's standard input (read from its start).
void set_standard_input(const uint8_t* data, size_t size);

}  // namespace tarvelo::fuzz
