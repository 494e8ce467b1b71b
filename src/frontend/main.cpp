#include "frontend/startup.h"

int main() {
  tarvelo::initialize_engine();
  return 0;
}
