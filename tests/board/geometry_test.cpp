#include <gtest/gtest.h>

#include "board/geometry.h"

using namespace tarvelo;

TEST(Geometry, Placeholder) { SUCCEED(); }
