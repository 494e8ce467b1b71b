// The engine binary the session tests start: the one built with them, or the program named
// by TARVELO_ENGINE (for example a script that starts the Windows build under Wine, so that
// the Linux tests drive the .exe through the pipes that Wine maps).
#pragma once

#include <cstdlib>

namespace tarvelo::testing {

inline const char* engine_path() {
  const char* chosen = std::getenv("TARVELO_ENGINE");
  return chosen != nullptr && *chosen != 0 ? chosen : TARVELO_ENGINE_PATH;
}

}  // namespace tarvelo::testing
