// Leaving a running search from the input poll: the exception unwinds every search frame
// (running their destructors) back to the search driver.
#pragma once

namespace tarvelo {

struct SearchAbort {};

}  // namespace tarvelo
