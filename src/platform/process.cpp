/*
 * Ends the process after flushing output and letting the input source finish.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include "platform/input_source.h"

namespace tarvelo {

#ifdef TARVELO_FUZZ
namespace {
ExitHandler exit_handler = nullptr;
}  // namespace

void set_exit_handler(ExitHandler handler) { exit_handler = handler; }
#endif

void exit_process(int status) {
  // _Exit need not flush stdio buffers, so pending output could be lost without these calls.
  std::fflush(stdout);
  std::fflush(stderr);
  input_source_finish();
#ifdef TARVELO_FUZZ
  if (exit_handler != nullptr) exit_handler(status);
#endif
  std::_Exit(status);
}

}  // namespace tarvelo
