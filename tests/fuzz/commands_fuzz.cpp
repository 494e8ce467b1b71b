// Fuzz target: the input is the whole of standard input, split into lines by the engine's
// own reader and carried out by the dispatcher (setoption with every option, position,
// ucinewgame, isready, go, stop, ponderhit, quit, unknown, overlong and CR LF lines, NUL
// bytes), including the lines a running search takes in from its input poll. Only "go"
// lines read between searches are handled here: parsed by the engine's own "go" parser,
// then searched at most SEARCH_PLIES deep so that each input stays fast.
//
// Each input must end in an orderly exit: status 0 at "quit" or the end of input, or status
// 1 with one of the engine's messages; and the root position must be consistent after every
// line served between searches.
#include <cstdint>
#include <cstring>

#include "frontend/go.h"
#include "frontend/settings.h"
#include "frontend/time_control.h"
#include "frontend/uci.h"
#include "fuzz/fuzz_support.h"
#include "platform/input.h"
#include "platform/process.h"
#include "search/driver.h"

using namespace tarvelo;

namespace {

constexpr int SEARCH_PLIES = 3;

char line[MAX_LINE_LENGTH + 1];

[[noreturn]] void serve_lines() {
  for (;;) {
    if (!line_reader_read(stdin_reader(), line)) exit_process(0);
    if (std::strncmp(line, "go", 2) == 0 && !search_running) {
      // The dispatcher's "go" branch, with the depth limited.
      handle_go(&root_position, line);
      if (depth_limit > SEARCH_PLIES) depth_limit = SEARCH_PLIES;
      if (position_valid) run_search(&root_position);
    } else {
      execute_command(&root_position, line);
    }
    if (!search_running) fuzz::check_position(&root_position, "after a line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::reset_engine();
  fuzz::set_standard_input(data, size);
  fuzz::Outcome o = fuzz::run_guarded([] { serve_lines(); });
  if (!o.exited) fuzz::fail("the command loop returned", o.output);
  if (o.status != 0) fuzz::check_exit_message(o, fuzz::ANY_MESSAGE);
  return 0;
}
