// Test entry point: builds the engine's start-up tables once, as the engine does, and ends
// as the engine does, letting a reading thread whose input has ended finish first (under
// Wine a program that ends while such a thread is on its way out can be killed instead).
#include <gtest/gtest.h>

#include "frontend/startup.h"
#include "platform/input_source.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tarvelo::initialize_engine();
  const int status = RUN_ALL_TESTS();
  tarvelo::input_source_finish();
  return status;
}
