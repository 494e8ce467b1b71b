#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

namespace tarvelo {

void exit_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace tarvelo
