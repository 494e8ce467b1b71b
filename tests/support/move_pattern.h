// The regular expression of one coordinate move as the engine prints it (e2e4, e7e8q), for
// tests that match whole "info" lines.
#pragma once

#include <string>

namespace tarvelo::testing {

inline const std::string MOVE_PATTERN = "[a-h][1-8][a-h][1-8][nbrq]?";

}  // namespace tarvelo::testing
