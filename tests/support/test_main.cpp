// Test entry point: builds the engine's start-up tables once, as the engine does.
#include <gtest/gtest.h>

#include "frontend/startup.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tarvelo::initialize_engine();
  return RUN_ALL_TESTS();
}
