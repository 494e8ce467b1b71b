// The system's side of the line reader: raw reads from a descriptor and the test whether a
// read would block. The line buffering on top of it (input.cpp) is the same everywhere.
#pragma once

#include <cstddef>

namespace tarvelo {

enum class InputPoll {
  NOTHING,  // nothing has arrived: a read would block
  ARRIVED,  // bytes or the end of input are there: one read will not block
  FAILED,   // the test itself failed: the read will meet the error and end the input
};

// Prepares `fd` for the calls below (called when a reader is set up on it).
void input_source_open(int fd);
// Blocks until some bytes have arrived and copies at most `room` of them to `into`; returns
// their number, or 0 at the end of input (or an error that no retry will mend).
size_t input_source_read(int fd, char* into, size_t room);
// Never blocks.
InputPoll input_source_poll(int fd);
// Called as the process ends: a reading thread whose input has ended is let finish first,
// so that no thread of the engine is still on its way out when the process ends.
void input_source_finish();

}  // namespace tarvelo
