#include <cstdio>

#include "frontend/startup.h"

int main(int argc, char**) {
  if (argc < 2) {
    std::fputs("usage: tarvelo-tool show startpos|FEN [moves M1 M2 ...]\n", stderr);
    return 2;
  }
  tarvelo::initialize_engine();
  return 0;
}
